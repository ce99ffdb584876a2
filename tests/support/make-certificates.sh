#!/bin/bash
# make-certificates.sh DIR — the certificates of the tests' unsafe sites, made afresh in
# DIR (which must exist and be private):
#   ca.pem                        a test CA, for the tests to trust
#   trusted.{pem,key}             trusted.test, from the CA, valid now
#   expired.{pem,key}             expired.test, from the CA, valid only in 2020
#   wrong-name.{pem,key}          made by the CA for another.test, served as wrong-name.test
#   self-signed.{pem,key}         self-signed.test, signed by itself
set -euo pipefail
dir=$1
cd "$dir"
command -v openssl > /dev/null || { echo "make-certificates: openssl is missing (apt-get install openssl)" >&2; exit 2; }

quiet() { "$@" > /dev/null 2> openssl.log || { cat openssl.log >&2; exit 1; }; }

quiet openssl req -x509 -newkey rsa:2048 -nodes -days 3 -subj "/CN=Zentrova test CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout ca.key -out ca.pem

# `openssl ca` is the one way OpenSSL 3.0 takes dates in the past.
mkdir -p issued
: > index.txt
echo 1000 > serial
cat > ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = index.txt
serial = serial
new_certs_dir = issued
certificate = ca.pem
private_key = ca.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[anything]
commonName = supplied
[leaf]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:\${ENV::SITE_NAME}
CNF

# issue NAME DNS-NAME START END
issue() {
    quiet openssl req -new -newkey rsa:2048 -nodes -subj "/CN=$2" -keyout "$1.key" -out "$1.csr"
    SITE_NAME=$2 quiet openssl ca -batch -config ca.cnf -extensions leaf -notext \
        -startdate "$3" -enddate "$4" -in "$1.csr" -out "$1.pem"
}
now=$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)
later=$(date -u -d '+2 days' +%Y%m%d%H%M%SZ)
issue trusted trusted.test "$now" "$later"
issue expired expired.test 20200101000000Z 20200201000000Z
issue wrong-name another.test "$now" "$later"

quiet openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=self-signed.test" \
    -addext subjectAltName=DNS:self-signed.test -keyout self-signed.key -out self-signed.pem
