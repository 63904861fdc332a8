#pragma once

class Connection;

// Statements of the catalogue windows, and the clean-ups that follow every save.
namespace catalogues {

// grade levels by ordinal number
inline constexpr char kGradeLevelList[] = "select * from KHOI_LOP order by STT";
// every class of school year :pnam, before the first grade filter
inline constexpr char kAllClassesList[] = "select * from LOP_HOC where NAM = :pnam";
// classes of grade level :pID in school year :pnam by identifier
inline constexpr char kClassesOfGradeList[] =
    "select * from LOP_HOC where ID_KHOI_LOP = :pID and NAM = :pnam order by ID";
// the scratch rows of entering several classes at once
inline constexpr char kScratchClassList[] = "Select * from NHAP_NHIEU_LOP";
inline constexpr char kScratchClassInsert[] = "INSERT INTO NHAP_NHIEU_LOP\n"
                                              "  (STT, LOP, PHONG_HOC)\n"
                                              "VALUES\n"
                                              "  (:STT, :LOP, :PHONG_HOC)";
// One scratch row, found by its values. The table has no key: identical rows are interchangeable, so
// removing any one of them will do.
inline constexpr char kScratchClassDelete[] =
    "delete from NHAP_NHIEU_LOP where STT is not distinct from :Old_STT"
    " and LOP is not distinct from :Old_LOP and PHONG_HOC is not distinct from :Old_PHONG_HOC"
    " rows 1";
// fee items of school year :pnam by code
inline constexpr char kFeeItemList[] = "select * from dmkt where nam = :pnam order by ma_kt";
inline constexpr char kFeeItemInsert[] = "INSERT INTO DMKT\n"
                                         "  (ID, NAM, MA_KT, TEN_KT, SO_BUOI, VIET_TAT, MIEN_GIAM)\n"
                                         "VALUES\n"
                                         "  (:ID, :NAM, :MA_KT, :TEN_KT, :SO_BUOI, :VIET_TAT, :MIEN_GIAM)";

// Grade levels without ordinal number or name.
void removeIncompleteGradeLevels(Connection& con);
// Classes of school year nam with neither name nor classroom.
void removeEmptyClasses(Connection& con, int nam);
// Scratch rows without a grade number.
void removeUnnumberedScratchClasses(Connection& con);
// Every SO_BUOI other than "C" becomes "K" (empty ones stay empty), then fee items without a code go.
void normaliseFeeItems(Connection& con);

} // namespace catalogues
