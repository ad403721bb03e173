/*
 * Turns a transition into calls of `step` with a progress value and a closing call of `done`. An
 * animated run reports 0 before the call returns and the rest later, from Qt's event loop.
 */
#include "kit/ui/detail/TransitionAnimation.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace kit {

void runTransition(bool animated, double duration, std::function<void(double)> step,
                   std::function<void()> done) {
    if (!animated || duration <= 0) {
        if (step)
            step(1);
        if (done)
            done();
        return;
    }
    if (step)
        step(0);
    auto* animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(static_cast<int>(duration * 1000));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, [step](const QVariant& value) {
        if (step)
            step(value.toDouble());
    });
    QObject::connect(animation, &QVariantAnimation::finished, [step, done] {
        if (step)
            step(1);
        if (done)
            done();
    });
    // The animation has no parent and nothing else keeps it, so it must delete itself when it
    // stops.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kit
