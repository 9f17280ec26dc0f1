/*
 * KeepOnScreen attaches one named Keeper as a child of the modal window, so the Keeper is
 * destroyed together with it. The Keeper filters WindowStateChange on the modal window and on each
 * owner window up the parent chain. On a minimise while the modal window is visible, it schedules
 * a restore that un-minimises the owners and then raises and activates the modal window.
 */
#include "kit/KeepOnScreen.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kit {

namespace {

// Child of the modal window: watches it and its owners, restores them when one is minimised.
class Keeper : public QObject {
public:
    explicit Keeper(QWidget* modal) : QObject(modal), modal_(modal)
    {
        // Walks from the modal window through each parent's top-level window, so windows_ holds
        // the modal window first and its outermost owner last.
        for (QWidget* w = modal; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
            windows_ << w;
            w->installEventFilter(this);
        }
    }

    ~Keeper() override
    {
        for (const QPointer<QWidget>& w : windows_)
            if (w)
                w->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && modal_ && modal_->isVisible()) {
            const auto* window = static_cast<QWidget*>(watched);
            if (window->windowState() & Qt::WindowMinimized)
                QTimer::singleShot(0, this, [this] { Restore(); });
        }
        return false;
    }

private:
    void Restore()
    {
        if (!modal_ || !modal_->isVisible())
            return;
        // Owners first, so that the modal window ends up above them.
        for (auto w = windows_.rbegin(); w != windows_.rend(); ++w)
            if (*w && ((*w)->windowState() & Qt::WindowMinimized))
                (*w)->setWindowState((*w)->windowState() & ~Qt::WindowMinimized);
        modal_->raise();
        modal_->activateWindow();
    }

    QPointer<QWidget> modal_;
    QList<QPointer<QWidget>> windows_;
};

const char* const kKeeperName = "kitKeepOnScreen";

} // namespace

void KeepOnScreen(QWidget* modal)
{
    // A second call on the same window finds the named Keeper and adds nothing.
    if (!modal || modal->findChild<Keeper*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly))
        return;
    if (modal->windowFlags() & Qt::WindowMinimizeButtonHint)
        modal->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    auto* keeper = new Keeper(modal);
    keeper->setObjectName(QString::fromLatin1(kKeeperName));
}

} // namespace kit
