"""Debian's Firefox ESR as a playback subject: a fresh profile folder for each
run that keeps it on the fake site and off the network, takes the site's
certificate, and plays the muted clip by itself; and its command line."""

import hashlib
import os
import ssl

# Every host name resolves to loopback, so nothing Firefox asks for on its
# own can leave the machine even where a pref below misses a service; the
# rest keep it from asking at all, which would only add noise to its CPU.
PREFS = {
    "network.dns.forceResolve": "127.0.0.1",
    "network.proxy.type": 0,
    "network.trr.mode": 5,
    "doh-rollout.disable-heuristics": True,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.predictor.enabled": False,
    "network.http.speculative-parallel-limit": 0,
    "browser.urlbar.speculativeConnect.enabled": False,
    "browser.places.speculativeConnect.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "captivedetect.canonicalURL": "",
    # updates, add-ons, plugins
    "app.update.disabledForTesting": True,
    "app.update.auto": False,
    "app.update.checkInstallTime": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.systemAddon.update.enabled": False,
    "extensions.blocklist.enabled": False,
    "media.gmp-manager.url": "",
    "media.gmp-gmpopenh264.enabled": False,
    "media.gmp-widevinecdm.enabled": False,
    "media.eme.enabled": False,
    # telemetry, studies, remote settings
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.unified": False,
    "toolkit.telemetry.archive.enabled": False,
    "toolkit.telemetry.server": "",
    "toolkit.telemetry.newProfilePing.enabled": False,
    "toolkit.telemetry.shutdownPingSender.enabled": False,
    "toolkit.telemetry.firstShutdownPing.enabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.policy.dataSubmissionPolicyBypassNotification": True,
    "app.normandy.enabled": False,
    "app.normandy.api_url": "",
    "app.shield.optoutstudies.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "services.settings.server": "https://127.0.0.1:9/v1",
    "security.remote_settings.crlite_filters.enabled": False,
    "security.remote_settings.intermediates.enabled": False,
    "security.OCSP.enabled": 0,
    "security.certerrors.mitm.priming.enabled": False,
    "browser.region.network.url": "",
    "browser.region.update.enabled": False,
    "browser.search.update": False,
    "geo.provider.network.url": "",
    "dom.push.enabled": False,
    "dom.push.serverURL": "",
    "identity.fxaccounts.enabled": False,
    "browser.translations.enable": False,
    "browser.ml.enable": False,
    "extensions.pocket.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.newtab.preload": False,
    "browser.topsites.contile.enabled": False,
    "browser.newtabpage.activity-stream.feeds.topsites": False,
    "browser.newtabpage.activity-stream.feeds.section.topstories": False,
    "browser.newtabpage.activity-stream.telemetry": False,
    "browser.discovery.enabled": False,
    # safe browsing and its lists
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.downloads.remote.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.google4.gethashURL": "",
    "browser.safebrowsing.provider.google.updateURL": "",
    "browser.safebrowsing.provider.google.gethashURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.safebrowsing.provider.mozilla.gethashURL": "",
    # first-run pages and questions
    "browser.startup.page": 0,
    "browser.startup.homepage_override.mstone": "ignore",
    "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "",
    "browser.aboutwelcome.enabled": False,
    "trailhead.firstrun.didSeeAboutWelcome": True,
    "datareporting.policy.firstRunURL": "",
    "browser.shell.checkDefaultBrowser": False,
    "browser.uitour.enabled": False,
    "browser.tabs.warnOnClose": False,
    "browser.sessionstore.resume_from_crash": False,
    # crash reports (MOZ_CRASHREPORTER_DISABLE turns off the reporter)
    "browser.crashReports.unsubmittedCheck.enabled": False,
    "browser.tabs.crashReporting.sendReport": False,
    "breakpad.reportURL": "",
    # The muted clip starts from the page's script, as on the other subjects.
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
    # The window manager's title bar, and no toolbars (userChrome.css), so the
    # page fills the window as Chromium's --app window does.
    "browser.tabs.inTitlebar": 0,
    "toolkit.legacyUserProfileCustomizations.stylesheets": True,
}

USER_CHROME = "#navigator-toolbox { visibility: collapse !important; }\n"


def pref_line(name, value):
    if isinstance(value, bool):
        v = "true" if value else "false"
    elif isinstance(value, int):
        v = str(value)
    else:
        v = '"%s"' % value.replace("\\", "\\\\").replace('"', '\\"')
    return 'user_pref("%s", %s);\n' % (name, v)


def cert_override(cert_pem, host, port):
    """A cert_override.txt line, as Firefox writes one when a user accepts
    a certificate for host:port: the fake site's certificate is self-signed
    with CA:TRUE, which no trusted root imported with certutil could make
    valid for a server (Firefox refuses a CA certificate as an end entity);
    an exception for that one certificate on that one port takes it."""
    with open(cert_pem) as f:
        der = ssl.PEM_cert_to_DER_cert(f.read())
    digest = hashlib.sha256(der).hexdigest().upper()
    fp = ":".join(digest[i:i + 2] for i in range(0, len(digest), 2))
    return ("# PSM Certificate Override Settings file\n"
            "# This is a generated file!  Do not edit.\n"
            "%s:%s:\tOID.2.16.840.1.101.3.4.2.1\t%s\t\n" % (host, port, fp))


def make_profile(profile, cert_pem, host, port):
    os.makedirs(os.path.join(profile, "chrome"), mode=0o700)
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.writelines(pref_line(k, v) for k, v in PREFS.items())
    with open(os.path.join(profile, "chrome", "userChrome.css"), "w") as f:
        f.write(USER_CHROME)
    with open(os.path.join(profile, "cert_override.txt"), "w") as f:
        f.write(cert_override(cert_pem, host, port))


def firefox_argv(args, server, rundir):
    """Firefox's command line on a fresh profile in rundir, opening the fake
    Twitch's home page. Host names resolve to loopback, but the port is the
    fake site's own, so the address names it (Chromium maps it instead)."""
    profile = os.path.join(rundir, "profile")
    make_profile(profile, server.cert, "www.twitch.tv", server.tport)
    w, h = args.window_size
    return [args.firefox, "-profile", profile, "-no-remote", "-new-instance",
            "-width", str(w), "-height", str(h),
            "https://www.twitch.tv:%s/" % server.tport]


# No crash reporter, as Debian's Chromium runs without one.
FIREFOX_ENV = {"MOZ_CRASHREPORTER_DISABLE": "1"}
