// Seeded random programs of edits, pastes after Shift, undo, redo, undo groups opened and ended
// every way (their last end, an Undo inside them, an unmodify, a save), loads and saves, in
// either unit size, against a model of the bytes and of the steps that can be undone and redone.
// After every step the control's data, and what Undo and Redo give, agree with the model.
#include "hex_test_env.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>

namespace {
using Bytes = std::vector<uint8_t>;

// What the control's history should hold: the data before each step that can be undone, the
// one step that can be redone, and the open group.
struct Model {
    Bytes data;
    std::vector<Bytes> undo; // data before each step, newest last
    std::optional<Bytes> redo;
    int level = 0;
    bool groupsRecord = false; // a described group was opened once: groups make a record
    bool recordMade = false;   // the open group made its record
    bool changed = false;      // a change inside the open group
    bool unrecorded = false;   // a change inside a group without a record

    void CloseGroup() { level = 0, recordMade = changed = unrecorded = false; }
    void ResetHistory() {
        undo.clear();
        redo.reset();
    }
    // Undo history emptied; inside a group that ends the group.
    void ResetUndo() {
        ResetHistory();
        CloseGroup();
    }
    void Step(const Bytes& after) {
        if (level > 0) {
            changed = true;
            if (!recordMade) unrecorded = true;
        } else {
            undo.push_back(data);
            redo.reset();
        }
        data = after;
    }
    void Begin(bool described, bool plain) {
        if (level == 0 && !plain && (described || groupsRecord)) {
            groupsRecord = true;
            undo.push_back(data);
            redo.reset();
            recordMade = true;
            changed = false;
        }
        ++level;
    }
    void End() {
        if (level == 0) return;
        if (--level > 0) return;
        const bool dropRecord = recordMade && !changed, resetAll = !recordMade && unrecorded;
        CloseGroup();
        if (dropRecord && !undo.empty()) undo.pop_back();
        if (resetAll) ResetHistory();
    }
    bool CanUndo() const { return level == 0 && !undo.empty(); }
    bool CanRedo() const { return level == 0 && redo.has_value(); }
    bool Undo() {
        if (level > 0) {
            ResetUndo();
            return false;
        }
        if (undo.empty()) return false;
        redo = data;
        data = undo.back();
        undo.pop_back();
        return true;
    }
    bool Redo() {
        if (!CanRedo()) return false;
        undo.push_back(data);
        data = *redo;
        redo.reset();
        return true;
    }
};

std::string Hex(const Bytes& bytes) {
    std::ostringstream out;
    out << std::hex;
    for (uint8_t b : bytes) out << ' ' << int(b);
    return out.str();
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kPrograms = 600; // the same kinds of programs, fewer, in the sanitizer build
#else
constexpr int kPrograms = 3000;
#endif
} // namespace

TEST(UndoPrograms, DataUndoAndRedoFollowTheModel) {
    TestApp();
    // Saves sync the file to disk: in memory, where there is such a folder, they cost little.
    const QString shm = "/dev/shm";
    QTemporaryDir dir(QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                          ? shm + "/pyrolan-undo-XXXXXX"
                          : QDir::tempPath() + "/pyrolan-undo-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("saved.bin").toStdString();
    std::mt19937 rng(40);
    auto below = [&](int n) { return n <= 0 ? 0 : static_cast<int>(rng() % unsigned(n)); };
    auto some = [&](int most) {
        Bytes b(static_cast<size_t>(1 + below(most)));
        for (uint8_t& x : b) x = static_cast<uint8_t>(0xA0 + below(16));
        return b;
    };
    using Fn = std::function<void(TOrixHexEditorEx&, Model&)>;
    const std::vector<std::pair<const char*, Fn>> steps = {
        {"change byte",
         [&](TOrixHexEditorEx& e, Model& m) {
             if (m.data.empty()) return;
             const int p = below(int(m.data.size()));
             const auto v = static_cast<uint8_t>(m.data[size_t(p)] ^ (1 + below(255)));
             e.IntChangeByte(m.data[size_t(p)], v, p, "");
             Bytes after = m.data;
             after[size_t(p)] = v;
             m.Step(after);
         }},
        {"insert",
         [&](TOrixHexEditorEx& e, Model& m) {
             const Bytes b = some(4);
             const int p = below(int(m.data.size()) + 1);
             e.InsertBuffer(b.data(), int32_t(b.size()), p, "", below(2));
             Bytes after = m.data;
             after.insert(after.begin() + p, b.begin(), b.end());
             m.Step(after);
         }},
        {"append",
         [&](TOrixHexEditorEx& e, Model& m) {
             const Bytes b = some(4);
             e.AppendBuffer(b.data(), int32_t(b.size()), "", below(2));
             Bytes after = m.data;
             after.insert(after.end(), b.begin(), b.end());
             m.Step(after);
         }},
        {"delete",
         [&](TOrixHexEditorEx& e, Model& m) {
             if (m.data.empty()) return;
             e.NewSelection(below(int(m.data.size())), below(int(m.data.size())));
             const int first = e.SelFirst(), last = e.SelLast();
             e.DeleteSelection("");
             Bytes after = m.data;
             after.erase(after.begin() + first, after.begin() + last + 1);
             m.Step(after);
         }},
        {"replace",
         [&](TOrixHexEditorEx& e, Model& m) {
             if (m.data.empty()) return;
             const int p = below(int(m.data.size()));
             const int old = below(std::min(3, int(m.data.size()) - p) + 1);
             const Bytes b = some(3);
             e.Replace(b.data(), p, old, int32_t(b.size()), "", below(2));
             Bytes after = m.data;
             after.erase(after.begin() + p, after.begin() + p + old);
             after.insert(after.begin() + p, b.begin(), b.end());
             m.Step(after);
         }},
        {"paste after Shift",
         [&](TOrixHexEditorEx& e, Model& m) {
             if (!m.data.empty()) e.Seek(below(int(m.data.size())), 0);
             ASSERT_EQ(e.GetSelCount(), 0);
             const int unit = e.GetBytesPerUnit();
             const int at = e.GetCursorPos() / unit * unit;
             ArmShift(e, below(2));
             const Bytes b = some(4);
             e.PasteData(b.data(), int32_t(b.size()), "Paste");
             Bytes after = m.data;
             after.insert(after.begin() + at, b.begin(), b.end());
             m.Step(after);
         }},
        {"undo", [&](TOrixHexEditorEx& e, Model& m) { ASSERT_EQ(e.Undo(), m.Undo()); }},
        {"redo", [&](TOrixHexEditorEx& e, Model& m) { ASSERT_EQ(e.Redo(), m.Redo()); }},
        {"begin described group",
         [&](TOrixHexEditorEx& e, Model& m) {
             e.UndoBeginUpdate("group");
             m.Begin(true, false);
         }},
        {"begin group without description",
         [&](TOrixHexEditorEx& e, Model& m) {
             e.UndoBeginUpdate("");
             m.Begin(false, false);
         }},
        {"begin plain group",
         [&](TOrixHexEditorEx& e, Model& m) {
             static_cast<TCustomOrixHexEditor&>(e).UndoBeginUpdate();
             m.Begin(false, true);
         }},
        {"end group",
         [&](TOrixHexEditorEx& e, Model& m) {
             e.UndoEndUpdate();
             m.End();
         }},
        {"unmodify",
         [&](TOrixHexEditorEx& e, Model& m) {
             e.SetModified(false);
             m.ResetUndo();
         }},
        {"save with unmodify",
         [&](TOrixHexEditorEx& e, Model& m) {
             e.SaveToFile(file, true);
             m.ResetUndo();
         }},
        {"save",
         [&](TOrixHexEditorEx& e, Model& m) {
             if (!e.HasDiskFile()) e.SaveToFile(file, true);
             e.Save();
             m.ResetUndo();
         }},
        {"load",
         [&](TOrixHexEditorEx& e, Model& m) {
             const Bytes b = below(4) ? some(12) : Bytes{};
             LoadBytes(e, b);
             m.data = b;
             m.ResetHistory();
             // Inside a group the group stays open, its record gone with the history.
             m.recordMade = false;
         }},
    };
    for (int program = 0; program < kPrograms; ++program) {
        // A new control each time: groups make records only once a described one was opened.
        TOrixHexEditorEx e;
        e.SetCreateBackup(false);
        Model m;
        m.data = some(12);
        LoadBytes(e, m.data);
        e.SetBytesPerUnit(1 + below(2));
        std::string trace = "unit " + std::to_string(e.GetBytesPerUnit());
        const int length = 50 + below(51);
        for (int n = 0; n < length; ++n) {
            const auto& [name, step] = steps[size_t(below(int(steps.size())))];
            trace += std::string("\n  ") + name;
            step(e, m);
            ASSERT_FALSE(HasFatalFailure()) << "program " << program << ": " << trace;
            ASSERT_EQ(DataOf(e), m.data)
                << "program " << program << ": " << trace << "\n  model" << Hex(m.data);
            ASSERT_EQ(e.UndoStorage().UpdateLevel(), m.level)
                << "program " << program << ": " << trace;
            ASSERT_EQ(e.GetCanUndo(), m.CanUndo()) << "program " << program << ": " << trace;
            ASSERT_EQ(e.GetCanRedo(), m.CanRedo()) << "program " << program << ": " << trace;
        }
    }
}
