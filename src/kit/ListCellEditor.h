#pragma once
// The in-place editor of a list control's text cells: a line edit over the cell, showing the text
// without its trailing blanks. Esc abandons it; Enter, Tab, the arrows up and down and leaving it
// store the text through the list (its commit hook may refuse).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLineEdit;

namespace kit {

class ListControl;

class ListCellEditor : public QObject {
public:
    explicit ListCellEditor(ListControl& list);

    // Opens on the list's current cell, with `typed` in place of the cell's text when not empty.
    // The caller has checked that the cell is editable.
    void Open(const QString& typed);
    bool IsOpen() const;
    QLineEdit* Edit() const;
    bool IsOn(int row, int column) const;
    // Back over its cell after the list scrolled or resized.
    void Place();
    void Abandon();
    // Stores the text (the value as it was when left unchanged); false when refused or not open.
    bool Commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Close();

    ListControl& list_;
    QPointer<QLineEdit> editor_;
    int row_ = -1;
    int column_ = -1;
    QVariant original_;
    QString shown_;
    bool closing_ = false;
};

} // namespace kit
