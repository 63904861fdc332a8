#pragma once

#include "Command.h"

#include <QString>

// Statements of the catalogue windows, and the clean-ups that follow every save.
namespace catalogues {

extern const QString kKhoiLopList;  // grade levels by ordinal number
extern const QString kLopHocAll;    // every class, before the first grade filter
extern const QString kLopHocOfKhoi; // classes of grade level :pID by identifier
extern const QString kNhapNhieuLopList;
extern const QString kNhapNhieuLopInsert;
extern const QString kNhapNhieuLopDelete; // one scratch row, found by its values
extern const QString kNhapNhieuLopCount;
extern const QString kDmktList; // fee items of school year :pnam by code
extern const QString kDmktInsert;
extern const QString kDmktUpdate;
extern const QString kDmktDelete;

// Grade levels without ordinal number or name.
void cleanUpKhoiLop(Command& SQL);
// Classes with neither name nor classroom, in every school year.
void cleanUpLopHoc(Command& SQL);
// Scratch rows without a grade number.
void cleanUpNhapNhieuLop(Command& SQL);
// Every SO_BUOI other than "C" becomes "K" (empty ones stay empty), then fee items without a code go.
void cleanUpDmkt(Command& SQL1);

} // namespace catalogues
