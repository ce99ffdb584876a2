#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEnginePage;

// The find-in-page bar below a page: a search field, next and previous, the match count.
// Hidden until opened; closing it clears the page's highlight.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWebEnginePage *page, QWidget *parent = nullptr);

    // Shows the bar (or keeps it shown), puts the focus in the field and selects its text.
    void open();
    void findNext();
    void findPrevious();
    // Hides the bar, clears the highlight and gives the focus back to the page.
    void dismiss();

    QLineEdit *field() const { return m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void showResult(const QWebEngineFindTextResult &result);

    QWebEnginePage *m_page;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
};
