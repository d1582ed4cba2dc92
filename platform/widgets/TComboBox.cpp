#include "platform/widgets/TComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <limits>

// The edit field: typed characters go through the box's auto-completion first;
// Enter does nothing (no button is clicked, no item is chosen).
class TComboBoxEdit final : public QLineEdit {
public:
    explicit TComboBoxEdit(TComboBox* box) : QLineEdit(box), box_(box) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            return;
        }
        const QString typed = event->text();
        const bool character = typed.size() == 1 && typed.front().isPrint()
                               && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (character) {
            const QString before = hasSelectedText() ? text().left(selectionStart()) : text();
            if (box_->CompleteTyped(before + typed)) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    TComboBox* box_;
};

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setLineEdit(new TComboBoxEdit(this));
    setCompleter(nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // With a placeholder QComboBox does not select the first item added to an
    // empty list; being editable, it never shows the placeholder.
    setPlaceholderText(QStringLiteral(" "));
    // Leaving the field would otherwise select an item that equals the text.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::TextEdited);
    connect(this, &QComboBox::activated, this, &TComboBox::Change);
}

void TComboBox::Clear()
{
    clear();
    clearEditText();
}

bool TComboBox::CompleteTyped(const QString& typed)
{
    int match = -1;
    for (int i = 0; i < count() && match < 0; ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseInsensitive))
            match = i;
    }
    if (match < 0)
        return false;
    const bool changed = match != currentIndex();
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(match);
    }
    const QString rest = itemText(match).mid(typed.size());
    lineEdit()->setText(typed + rest);
    lineEdit()->setSelection(typed.size(), rest.size());
    if (changed)
        emit Change();
    return true;
}

// An edit that was not completed: no item stays selected. QComboBox empties
// the field when it loses its item, so the edited text is put back.
void TComboBox::TextEdited()
{
    if (currentIndex() != -1) {
        QLineEdit* edit = lineEdit();
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        {
            const QSignalBlocker blocker(this);
            setCurrentIndex(-1);
        }
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    emit Change();
}
