/*
 * Runs the in-place editor of one text cell: a frameless line edit on the list's viewport,
 * covering the cell it was opened on. Open records row_, column_ and the cell's EditRole value;
 * Commit closes the editor and hands the text to the list's storeValue; Abandon closes it without
 * storing. The event filter turns Esc, Enter, Tab, the up and down arrows and focus loss into
 * these calls. After Commit or Abandon, row_ and column_ are -1, which Place and IsOn rely on.
 */
#include "kit/ListCellEditor.h"

#include "kit/CheckGate.h"
#include "kit/ListControl.h"
#include "kit/ListModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kit {

ListCellEditor::ListCellEditor(ListControl& list) : QObject(&list), list_(list) {}

bool ListCellEditor::IsOpen() const
{
    return editor_ != nullptr;
}

QLineEdit* ListCellEditor::Edit() const
{
    return editor_;
}

bool ListCellEditor::IsOn(int row, int column) const
{
    return IsOpen() && row == row_ && column == column_;
}

void ListCellEditor::Open(const QString& typed)
{
    ListModel& model = *list_.model();
    row_ = list_.currentRow();
    column_ = list_.currentColumn();
    const ListColumn& def = model.column(column_);
    // The edit is a child of the viewport, so cellRect's viewport coordinates place it directly
    // over the cell.
    auto* edit = new QLineEdit(list_.viewport());
    edit->setFrame(false);
    edit->setFont(def.font ? *def.font : list_.font());
    // The model decides how many characters may be typed.
    edit->setMaxLength(model.editWidth(row_, column_));
    const bool upper = def.picture.contains(QLatin1Char('!'));
    if (upper)
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upperText = text.toUpper();
            if (upperText != text) {
                const int cursor = edit->cursorPosition();
                edit->setText(upperText);
                edit->setCursorPosition(cursor);
            }
        });
    // The editor shows the text without its trailing blanks, so there is room to type at its end.
    original_ = model.data(model.index(row_, column_), Qt::EditRole);
    QString current = original_.toString();
    // For example, "ABC  " is shown as "ABC". shown_ keeps that form, so Commit can tell whether
    // anything was changed.
    while (current.endsWith(QLatin1Char(' ')))
        current.chop(1);
    shown_ = current;
    // With nothing typed the whole text is selected; typed text replaces it and leaves the cursor
    // after it.
    if (typed.isEmpty()) {
        edit->setText(current);
        edit->selectAll();
    } else {
        edit->setText(upper ? typed.toUpper() : typed);
    }
    edit->setGeometry(list_.cellRect(row_, column_));
    edit->installEventFilter(this);
    // Another control's click or accelerator stores the edit first, and does not act when it is refused.
    gate::SetLeaveCheck(edit, [this](QWidget* pressed) { return gate::RunCheck(pressed, [this] { return Commit(); }); });
    editor_ = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

void ListCellEditor::Place()
{
    if (editor_ && row_ >= 0)
        editor_->setGeometry(list_.cellRect(row_, column_));
}

// editor_ is cleared and closing_ set before hide, so events the hiding edit sends, such as losing
// focus, do not reach the filter and commit a second time. deleteLater is used because Close may
// run inside this edit's own event dispatch.
void ListCellEditor::Close()
{
    QLineEdit* edit = editor_;
    if (!edit)
        return;
    closing_ = true;
    editor_ = nullptr;
    edit->removeEventFilter(this);
    // Focus is read before hide, since hiding moves it; only an editor that held focus hands it
    // back to the list.
    const bool hadFocus = edit->hasFocus();
    edit->hide();
    edit->deleteLater();
    closing_ = false;
    if (hadFocus)
        list_.setFocus(Qt::OtherFocusReason);
    list_.viewport()->update();
}

void ListCellEditor::Abandon()
{
    Close();
    row_ = column_ = -1;
}

bool ListCellEditor::Commit()
{
    if (!editor_)
        return false;
    const QString text = editor_->text();
    // Row and column are copied and reset before storing, so storeValue and anything it triggers
    // see no open editor.
    const int row = row_;
    const int column = column_;
    Close();
    row_ = column_ = -1;
    // Left unchanged: the cell keeps its value as it was, trailing blanks included.
    return list_.storeValue(row, column, text == shown_ ? original_ : QVariant(text));
}

bool ListCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Events of another object, or those arriving while Close runs, are passed on untouched.
    if (watched != editor_ || closing_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            Abandon();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            Commit();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = key->key() == Qt::Key_Up ? -1 : 1;
            // The row is saved because Commit resets row_ to -1; the list then moves one row from
            // the edited cell.
            const int row = row_;
            Commit();
            list_.setCurrent(row + step);
            return true;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A click moves the focus before its press arrives: a refused edit drops that press.
        QWidget* window = editor_->window();
        QWidget* pressed =
            static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason ? QApplication::focusWidget() : nullptr;
        const bool stored = gate::RunCheck(pressed, [this] { return Commit(); });
        if (pressed)
            gate::PressUnderWayChecked(window, stored);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
