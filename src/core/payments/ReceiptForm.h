#pragma once

#include <QString>

// The lines a printed receipt takes from the form it follows ("Mẫu số: C40-BB" and the regulation that
// issued it). They change when the regulation does, so they are settings (section Receipt of the settings
// file), not text in the program.
struct ReceiptForm {
    QString formNumber; // "C40-BB"
    QString regulation; // "(Ban hành kèm theo Thông tư số … của Bộ Tài chính)"

    // Lengths a setting may take, in characters.
    static constexpr int kFormNumberLength = 30;
    static constexpr int kRegulationLength = 200;

    bool operator==(const ReceiptForm&) const = default;

    static ReceiptForm defaults();
    // The stored lines; a line never set (or emptied) is the default one.
    static ReceiptForm load();
    void save() const;
};
