#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;

namespace kit {

// The visible mark of the keyboard focus: a ring 2 points wide in the palette's highlight colour
// with a white line 2 points wide inside it, within the focused widget's bounds, with corners of
// radius 3; one of the two stands out on any background. As desktops do, it marks focus
// that the keyboard moved (Tab, a shortcut, the app itself), and text fields however they got it;
// a click on a button, or the window coming to the front, focuses without a ring.
class FocusRing : public QObject {
public:
    static constexpr double width = 2;
    static constexpr double haloWidth = 2;
    static constexpr double cornerRadius = 3;
    // Widgets with this property set draw the ring themselves, round a part of their own (a
    // table's focused row, say).
    static constexpr const char* drawsOwnRingProperty = "kitDrawsOwnFocusRing";

    // Starts following the focus, once per application.
    static void install();

    static void draw(QPainter& painter, const QRectF& bounds, const QColor& color);
    static QColor colorFor(const QWidget* widget);
    // Whether focus that came this way is marked (text fields are marked whatever the way).
    static bool marks(Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void focusIn(QWidget* widget, Qt::FocusReason reason);
    void place();

    QPointer<QWidget> target_;
    QPointer<QWidget> ring_;
};

} // namespace kit
