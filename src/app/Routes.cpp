#include "Routes.h"

#include "ui/catalogues/ClassCatalogue.h"
#include "ui/catalogues/FeeItemCatalogue.h"
#include "ui/catalogues/GradeLevelCatalogue.h"
#include "ui/main/WindowRoutes.h"
#include "ui/monthly/collection/CollectionSheetDialog.h"
#include "ui/monthly/feeitems/MonthFeeItemsDialog.h"
#include "ui/monthly/students/StudentListDialog.h"
#include "ui/period/MonthChooser.h"
#include "ui/period/NewSchoolYearDialog.h"
#include "ui/period/SchoolYearChooser.h"

namespace {
// A fresh window each time, shown modally and freed when it closes.
template <typename Window> void openModal() {
    Window w;
    w.exec();
}
} // namespace

void installRoutes() {
    WindowRoutes& r = routes();
    r.taoNam = openModal<NewSchoolYearDialog>;
    r.chonNam = openModal<SchoolYearChooser>;
    r.chonThang = openModal<MonthChooser>;
    r.khoiLop = openModal<GradeLevelCatalogue>;
    r.lopHoc = openModal<ClassCatalogue>;
    r.dmkt = openModal<FeeItemCatalogue>;
    r.monthly = [](int solieu) {
        switch (solieu) {
        case 1:
            openModal<StudentListDialog>();
            break;
        case 2:
            openModal<MonthFeeItemsDialog>();
            break;
        case 3:
            openModal<CollectionSheetDialog>();
            break;
        default:
            break;
        }
    };
}
