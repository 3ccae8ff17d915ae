// The three cascading chip lists: kind, manufacturer, model.
//
// The lists show what the chip list rule (chip_list_model.h) builds from ChipTable: an item
// shows its name field converted from code page 936 and keeps the field's bytes as its data.
// Texts crossing WindowServices are the shown UTF-8 texts.
#include "chip_list_model.h"
#include "chip_size_list.h"
#include "main_form.h"
#include "sysutils.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// A combo box's items as the rule reads them.
ChipListItems ItemsOf(const QComboBox* combo) {
    ChipListItems items;
    for (int i = 0; i < combo->count(); ++i)
        items.Append(combo->itemText(i).toStdString(),
                     combo->itemData(i).toByteArray().toStdString());
    return items;
}

// Adds the items from position from on to the combo box.
void AddItems(QComboBox* combo, const ChipListItems& items, int32_t from) {
    for (int32_t i = from; i < items.Count(); ++i) {
        const std::string& bytes = items.Bytes(i);
        combo->addItem(QString::fromStdString(items.Shown(i)),
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
}

// ItemIndex of the class library's combo box: out-of-range positions select nothing.
void SetItemIndex(QComboBox* combo, int index) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    combo->setProperty("edited", false);
}

int ItemIndex(const QComboBox* combo) {
    return combo->property("edited").toBool() ? -1 : combo->currentIndex();
}

} // namespace

QComboBox* TForm1::ListOf(ChipList list) const {
    switch (list) {
    case ChipList::Kind:
        return ComboBox1;
    case ChipList::Maker:
        return ComboBox2;
    case ChipList::Model:
        return ComboBox3;
    }
    return ComboBox1;
}

int32_t TForm1::ChipListItemIndex(ChipList list) {
    return ItemIndex(ListOf(list));
}

std::string TForm1::ChipListText(ChipList list) {
    return ListOf(list)->currentText().toStdString();
}

void TForm1::ShowChipFields() {
    if (!State.ChipSelected()) {
        // No chip: nothing of a record that is gone stays on show.
        Edit1->clear();
        ComboBox5->setCurrentIndex(-1);
        ComboBox5->setEditText(QString());
        Edit2->clear();
        return;
    }
    const ChipRecord& chip = State.SelectedChip();
    Edit1->setText(QString::fromStdString(Format("%u", chip.Capacity)));
    const int size = SizeListIndex(chip.Capacity);
    if (size >= 0) ComboBox5->setCurrentIndex(size);
    Edit2->setText(QString::fromStdString(Format("%hu", chip.PageSize)));
}

void TForm1::SelectChip(int32_t kind, int32_t maker, int32_t model) {
    // Choosing a chip does not mean dropping what was typed in the view: the edits go into the
    // buffer before the view is loaded again.
    TakeHexViewEdits();
    const ChipListSet lists = BuildChipLists(State.ChipTable, ItemsOf(ComboBox1), kind, maker);
    AddItems(ComboBox1, lists.Kinds, ComboBox1->count());
    ComboBox2->clear();
    AddItems(ComboBox2, lists.Makers, 0);
    ComboBox3->clear();
    AddItems(ComboBox3, lists.Models, 0);
    const int32_t record = lists.RecordAt(model);
    chipSelected_ = record >= 0;
    if (chipSelected_) {
        State.ChipIndex = record;
        ShowChipFields();
    }
    ReloadHexView(State.SelectedChip().Capacity);
    SetItemIndex(ComboBox1, kind);
    SetItemIndex(ComboBox2, maker);
    SetItemIndex(ComboBox3, model);
}

int32_t TForm1::ChipAt(int32_t kind, int32_t maker, int32_t model) {
    return BuildChipLists(State.ChipTable, ItemsOf(ComboBox1), kind, maker).RecordAt(model);
}

bool TForm1::ChipPositions(int32_t record, int32_t& kind, int32_t& maker, int32_t& model) {
    return FindChipPositions(State.ChipTable, ItemsOf(ComboBox1), record, kind, maker, model);
}

bool TForm1::SelectChipByName(const std::string& kind, const std::string& maker,
                              const std::string& model) {
    // Each position is looked up when its list has been built by the pass before.
    const int32_t k = ItemsOf(ComboBox1).IndexOf(kind);
    SelectChip(k, -1, -1);
    const int32_t m = ItemsOf(ComboBox2).IndexOf(maker);
    SelectChip(k, m, -1);
    const int32_t n = ItemsOf(ComboBox3).IndexOf(model);
    SelectChip(k, m, n);
    return chipSelected_;
}

void TForm1::ReloadChipLists() {
    const std::string kind = ChipListText(ChipList::Kind);
    const std::string maker = ChipListText(ChipList::Maker);
    const std::string model = ChipListText(ChipList::Model);
    // Kinds that the table no longer holds go too, so that every item selects a record.
    ComboBox1->clear();
    SelectChip(-1, -1, -1); // builds the kind list
    if (!SelectChipByName(kind, maker, model)) {
        SelectChip(0, 0, 0);
        if (!chipSelected_) {
            // No record of the old table stays in use; an empty table leaves no chip at all,
            // as without a chip database.
            State.ChipIndex = 0;
            ShowChipFields();
            ReloadHexView(State.SelectedChip().Capacity);
        }
    }
    State.KindIndex = ItemIndex(ComboBox1);
    State.MakerIndex = ItemIndex(ComboBox2);
    State.ModelIndex = ItemIndex(ComboBox3);
}

void TForm1::ComboBox1Change() {
    SetItemIndex(ComboBox2, 0);
    SetItemIndex(ComboBox3, 0);
    ComboBox3Change();
}

void TForm1::ComboBox2Change() {
    SetItemIndex(ComboBox3, 0);
    ComboBox3Change();
}

void TForm1::ComboBox3Change() {
    State.KindIndex = ItemIndex(ComboBox1);
    State.MakerIndex = ItemIndex(ComboBox2);
    State.ModelIndex = ItemIndex(ComboBox3);
    SelectChip(State.KindIndex, State.MakerIndex, State.ModelIndex);
}
