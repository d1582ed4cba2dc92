#pragma once

#include <QComboBox>

// An editable drop-down box with the classic combo box's behaviour: any text
// may be typed, the list is unsorted and shows eight rows, and the operator's
// input never adds an item. Change() comes after each edit of the text by the
// operator and each choice from the list; setting ItemIndex from code raises
// no change. Adding items to an empty list selects nothing by itself.
//
// Auto-completion: for each typed character, the text up to the start of the
// edit selection (the whole text when nothing is selected) followed by that
// character is looked up, ignoring case, as the beginning of an item. On a
// match the box shows that text followed by the rest of the item, selects the
// rest and makes the item the selected one (a change when the selected item
// changes). Any other edit leaves no item selected.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }

    // Removes every item and empties the text.
    void Clear();

signals:
    void Change();

private:
    friend class TComboBoxEdit;

    // Completes `typed` (the text before the selection plus the character
    // typed) to the first item that begins with it; false when none does.
    bool CompleteTyped(const QString& typed);
    void TextEdited();
};
