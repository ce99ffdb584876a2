#include "zentrovamain.h"

#include "clipaddress.h"
#include "entryrowlayout.h"
#include "formsettings.h"
#include "historychanges.h"
#include "idhistorymodel.h"
#include "mainwindowtexts.h"
#include "settingspath.h"
#include "tedgebrowser.h"
#include "windowbounds.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {
// Design units (96 ppi); Qt scales them to the monitor.
constexpr int designClientWidth = 783;
constexpr int designClientHeight = 673;
constexpr int groupBoxHeight = 41;
constexpr int openButtonWidth = 88;
constexpr int backButtonWidth = 75;
constexpr int buttonHeight = 24;
} // namespace

Tmain::Tmain(BrowserProfile *profile, RendererReaper *renderers, HistoryChanges *history, QWidget *parent)
    : QWidget(parent),
      m_ownHistory(history ? nullptr : std::make_unique<HistoryChanges>()),
      m_history(history ? history : m_ownHistory.get())
{
    buildControls(profile, renderers);
    FormCreate(this);
}

Tmain::~Tmain() = default;

void Tmain::buildControls(BrowserProfile *profile, RendererReaper *renderers)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Zentrova"));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    GroupBox1 = new QGroupBox(MainWindowTexts::idBox(), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(groupBoxHeight);
    // A framed box with its caption set into the top edge, as the design shows it;
    // Fusion would put the caption above a frame that the entry row then covers.
    GroupBox1->setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 6px; }"
                       "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                       " left: 7px; padding: 0 2px; }"));

    twlist = new QComboBox(GroupBox1);
    twlist->setObjectName(QStringLiteral("twlist"));
    twlist->setAccessibleName(MainWindowTexts::idFieldName());
    twlist->setEditable(true);
    // The history is added to by Open alone; the combo box must not insert on Enter.
    twlist->setInsertPolicy(QComboBox::NoInsert);
    // Its own model: leaving the box must not swap a typed ID for an entry that differs
    // from it in case alone.
    twlist->setModel(new IdHistoryModel(twlist));
    twlist->setMaxVisibleItems(8);
    // Sizing to contents would measure every history entry.
    twlist->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    twlist->setMinimumContentsLength(0);
    twlist->completer()->setCompletionMode(QCompleter::InlineCompletion);
    twlist->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    twlist->installEventFilter(this);
    // Shift+Delete in the open drop-down reaches its list, not the combo box.
    twlist->view()->installEventFilter(this);

    Button1 = new QPushButton(MainWindowTexts::open(), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(MainWindowTexts::openName());
    Button1->setFixedSize(openButtonWidth, buttonHeight);
    Button2 = new QPushButton(MainWindowTexts::back(), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleName(MainWindowTexts::backName());
    Button2->setFixedSize(backButtonWidth, buttonHeight);
    for (QPushButton *button : {Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *row = new EntryRowLayout(GroupBox1, QMargins(2, 15, 2, 2));
    row->setFillWidget(twlist);
    row->addPinnedWidget(Button1);
    row->addPinnedWidget(Button2);

    twview = new TEdgeBrowser(profile, renderers, this);
    twview->setObjectName(QStringLiteral("twview"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(GroupBox1);
    column->addWidget(twview, 1);

    // Children of a styled box don't inherit the window's font; give it to them.
    for (QWidget *control : std::initializer_list<QWidget *> {twlist, Button1, Button2})
        control->setFont(font);

    setTabOrder(twlist, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, twview);

    // The keys browsers use to jump to the address, from anywhere in the window. Alt+D
    // clashes with no caption's accelerator (開く Alt+O, 戻る Alt+B).
    auto *toIdBox = new QShortcut(this);
    toIdBox->setKeys(
        {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::ALT | Qt::Key_D), QKeySequence(Qt::Key_F6)});
    connect(toIdBox, &QShortcut::activated, this, &Tmain::focusIdBox);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    // A page in fullscreen fills the screen alone.
    connect(twview, &TEdgeBrowser::fullScreenChanged, GroupBox1,
            [this](bool fullScreen) { GroupBox1->setVisible(!fullScreen); });

    resize(designClientWidth, designClientHeight);
}

QStringListModel *Tmain::historyModel() const
{
    return static_cast<QStringListModel *>(twlist->model());
}

void Tmain::FormCreate(QObject *)
{
    QString error;
    FormSettings stored;
    if (!loadFormSettings(settingsFilePath(), &stored, &error))
        QMessageBox::warning(this, windowTitle(), error);

    WindowBounds::applyOuterBounds(this, stored.bounds);
    historyModel()->setStringList(stored.items);
    twlist->setCurrentIndex(-1);
    twlist->clearEditText();
}

void Tmain::FormShow(QObject *)
{
    pris = ClipAddress::baseAddress();
    twview->CreateWebView();
    twview->Navigate(pris);
}

void Tmain::Button1Click(QObject *)
{
    if (twlist->currentText().isEmpty())
        return;
    twview->Navigate(ClipAddress::clipsAddress(pris, twlist->currentText()));
    const QString id = twlist->currentText();
    if (ClipAddress::historyAccepts(historyModel()->stringList(), id))
        twlist->addItem(id);
    m_history->add(id);
}

void Tmain::twlistKeyPress(QObject *, QChar &Key)
{
    if (Key == QLatin1Char('\r')) {
        Key = QChar();
        Button1->click();
    }
}

void Tmain::Button2Click(QObject *)
{
    twview->GoBack();
}

void Tmain::FormCloseQuery(QObject *, bool &)
{
    QString error;
    if (!saveSettings(&error))
        QMessageBox::warning(this, windowTitle(), error);
}

bool Tmain::saveSettings(QString *error)
{
    FormSettings current;
    current.bounds = WindowBounds::storedBounds(twview->windowedOuterBounds());
    // The file as it is now, less what this program removed, then what it opened that
    // the file lacks: another window may have saved since this one loaded.
    current.items = m_history->opened();
    return saveFormSettings(settingsFilePath(), current, error, m_history->removed());
}

void Tmain::focusIdBox()
{
    // A page in fullscreen has the screen to itself, the ID row hidden.
    if (GroupBox1->isHidden())
        return;
    twlist->setFocus(Qt::ShortcutFocusReason);
    twlist->lineEdit()->selectAll();
}

void Tmain::removeFromHistory(int row)
{
    if (row < 0 || row >= twlist->count())
        return;
    const QString id = twlist->itemText(row);
    // The entry box keeps what the user typed, whichever entry goes.
    const QString typed = twlist->currentText();
    const QStringList items = historyModel()->stringList();
    for (int i = items.size() - 1; i >= 0; --i) {
        if (items.at(i) == id)
            historyModel()->removeRow(i);
    }
    m_history->remove(id);
    if (twlist->currentText() != typed)
        twlist->setEditText(typed);
    if (twlist->count() == 0) {
        twlist->hidePopup();
        return;
    }
    // The entry that took its place is highlighted, as it would be in a browser.
    twlist->view()->setCurrentIndex(historyModel()->index(qMin(row, twlist->count() - 1)));
}

void Tmain::FormClose(QObject *)
{
    twview->CloseBrowserProcess();
}

void Tmain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring from the taskbar is a spontaneous show; only a real showing counts.
    if (!event->spontaneous())
        FormShow(this);
}

void Tmain::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    FormCloseQuery(this, canClose);
    FormClose(this);
    event->accept();
}

bool Tmain::eventFilter(QObject *watched, QEvent *event)
{
    // Return must be caught on the combo box itself: it forwards keys to its line
    // edit, which would otherwise swap in a completed entry's own case first.
    if (watched == twlist && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            QChar typed = key->text().at(0);
            twlistKeyPress(twlist, typed);
            if (typed.isNull())
                return true;
        }
    }
    if (watched == twlist->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ShiftModifier) {
            removeFromHistory(twlist->view()->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
