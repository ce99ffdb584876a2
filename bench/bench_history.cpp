// Times the ID history at a size no user types by hand: loading 100,000 IDs from the
// settings file into the window, saving them, and the duplicate check of one Open.
// Prints medians; run on Qt's offscreen platform (bench/history.sh does).
#include "browserprofile.h"
#include "enginesettle.h"
#include "formsettings.h"
#include "settingspath.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    QStringList ids;
    ids.reserve(count);
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("channel_%1").arg(i, 7, 10, QLatin1Char('0'));

    const QString file = settingsFilePath();
    FormSettings seed;
    seed.items = ids;
    QString error;
    QFile::remove(file);
    if (!saveFormSettings(file, seed, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // Every window on the one profile, as the program's are; it outlives them all.
    BrowserProfile profile;
    std::vector<double> load, save, openKnown, openNew;
    for (int r = 0; r < runs; ++r) {
        Tmain w(&profile);
        QElapsedTimer t;
        t.start();
        w.FormCreate(&w);
        load.push_back(ms(t));
        if (w.twlist->count() != count) {
            std::fprintf(stderr, "loaded %d of %d IDs\n", w.twlist->count(), count);
            return 1;
        }

        // Starting the browser is not part of an Open; get it going first.
        w.twview->CreateWebView();
        // The worst case for the check: the ID is the last entry, or not there at all.
        w.twlist->setEditText(ids.last());
        t.restart();
        w.Button1Click(w.Button1);
        openKnown.push_back(ms(t));
        w.twlist->setEditText(QStringLiteral("brand_new_%1").arg(r));
        t.restart();
        w.Button1Click(w.Button1);
        openNew.push_back(ms(t));

        bool canClose = true;
        t.restart();
        w.FormCloseQuery(&w, canClose);
        save.push_back(ms(t));
        w.FormClose(&w);

        // Keep the file at its size for the next run: the seed's history alone.
        QFile::remove(file);
        if (!saveFormSettings(file, seed, &error))
            return 1;
    }
    QFile::remove(file);
    EngineSettle::settle(&profile);

    std::printf("history of %d IDs, %d runs, medians:\n", count, runs);
    std::printf("  load into the window   %8.2f ms\n", median(load));
    std::printf("  save                   %8.2f ms\n", median(save));
    std::printf("  load + save            %8.2f ms   (target < 200 ms)\n", median(load) + median(save));
    std::printf("  Open, ID already there %8.2f ms   (target < 5 ms)\n", median(openKnown));
    std::printf("  Open, new ID           %8.2f ms   (target < 5 ms)\n", median(openNew));
    return 0;
}
