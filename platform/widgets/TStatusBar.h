#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

struct TStatusPanel {
    QString Text;
};

// A status bar with one owner-drawn panel that spans the whole bar, and a simple-mode text that is held
// but not shown (simple mode stays off). It uses the system's status-bar font,
// not its parent's.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    using DrawPanelHandler = std::function<void(TStatusBar* statusBar, TStatusPanel& panel, const QRect& rect)>;

    explicit TStatusBar(QWidget* parent = nullptr);

    TStatusPanel& Panel() { return panel_; }
    // A different text repaints the panel; the same text changes nothing.
    void SetPanelText(const QString& text);

    QString SimpleText() const { return simpleText_; }
    void SetSimpleText(const QString& text) { simpleText_ = text; }

    // The panel's rectangle inside its sunken edge, in the bar's pixels.
    QRect PanelRect() const;

    // Valid only inside OnDrawPanel: prepared with the bar's font and a solid
    // brush in the button-face colour.
    QPainter& Canvas() { return *canvas_; }

    DrawPanelHandler OnDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TStatusPanel panel_;
    QString simpleText_;
    QPainter* canvas_ = nullptr;
};
