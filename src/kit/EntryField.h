#pragma once
// An entry field bound to a value.
//
//   field->BindText(cRazon);          // QString kept in the caller; padded with blanks to the width
//   field->SetWidth(50);
//   field->SetPicture("@!");          // letters upper-cased
//   field->SetCheck([&] { return ValidaGtin(); });   // run when the field is about to lose focus
//   field->BindNumber(nFirst); field->SetPicture("@K 99999");
//
// Pictures: "@!" upper-cases every letter; a mask of '9' (digit) and '!' (any character, letters
// upper-cased) fixes each position and the width ("9999999999999": 13 digits, "!999999999999": a
// letter and 12 digits); "@K" before a mask makes the first key typed replace the whole content.
//
// The bound value follows every edit at once; Refresh() (or Dialog::Update) redisplays it after the
// program changed it. With a width, every edit stores the text padded with blanks to that width
// (longer text cut); binding alone leaves the value as the program set it. The field shows the
// value without its trailing blanks.
//
// The check runs when the field is about to lose the focus to another control of its window (Tab,
// Enter, a click), before that control acts: false keeps the focus in the field and a button
// clicked to leave it is not pressed; true lets the focus go and the click act once, also when the
// check showed a box. The accelerator of a control that takes the focus runs the check first as
// well; a control that takes no focus acts without it. While the check runs, no other control acts:
// keys and clicks arriving meanwhile are handled after it, in order, where the focus then is, but
// those that came before a box of the check are dropped; the window keeps painting. A button the
// mouse went down on reads as held down (HeldDown) until the program reads the mouse coming up, so a
// check can let the user leave by the exit button. No check runs while the screen is busy, when the
// window closes or loses activation. When the check itself gives the focus to another control, the
// focus stays there.
#include <QColor>
#include <QLineEdit>
#include <functional>

class QAbstractButton;

namespace kit {

class EntryField : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent = nullptr);
    ~EntryField() override;

    void BindText(QString& value);
    void BindNumber(int& value);

    void SetPicture(const QString& picture);
    QString Picture() const { return picture_; }
    void SetWidth(int characters); // 0: free width
    int Width() const { return width_; }
    void SetPassword(bool hidden);
    void SetCheck(std::function<bool()> check);
    void SetColors(const QColor& text, const QColor& background);

    // Redisplays the bound value.
    void Refresh();
    // The value as bound: the padded text, or the number as text.
    QString Value() const;

    // Runs the check now, as a focus move would (true when there is none).
    bool RunCheck();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void StoreValue();
    void ApplyPalette(bool focused);
    bool MayCheckNow() const;
    bool RunCheckPressed(QWidget* pressed);

    QString* text_ = nullptr;
    int* number_ = nullptr;
    QString picture_;
    QString mask_;
    bool upper_ = false;
    bool replaceOnFirstKey_ = false;
    bool firstKey_ = false;
    int width_ = 0;
    std::function<bool()> check_;
    QColor textColor_;
    QColor backColor_;
    bool checking_ = false;
    bool pressed_ = false;

    friend bool HeldDownField(const EntryField* field);
};

// The "held down" state of a button: the left mouse button went down on it and has not come up.
bool HeldDown(const QAbstractButton* button);
// The same for an entry field.
bool HeldDownField(const EntryField* field);

} // namespace kit
