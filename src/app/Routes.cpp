#include "Routes.h"

#include "ui/catalogues/DMKTF.h"
#include "ui/catalogues/KhoiLopF.h"
#include "ui/catalogues/LophocF.h"
#include "ui/main/WindowRoutes.h"
#include "ui/monthly/collection/TDSThuF.h"
#include "ui/monthly/feeitems/DSKTF.h"
#include "ui/monthly/students/TDSHSF.h"
#include "ui/period/TChonNamF.h"
#include "ui/period/TChonThangF.h"
#include "ui/period/TTaoNamF.h"

namespace {
// A fresh window each time, shown modally and freed when it closes.
template <typename Window> void openModal() {
    Window w;
    w.exec();
}
} // namespace

void installRoutes() {
    WindowRoutes& r = routes();
    r.taoNam = openModal<TTaoNamF>;
    r.chonNam = openModal<TChonNamF>;
    r.chonThang = openModal<TChonThangF>;
    r.khoiLop = openModal<TKhoiLopF>;
    r.lopHoc = openModal<TLophocF>;
    r.dmkt = openModal<TDMKTF>;
    r.monthly = [](int solieu) {
        switch (solieu) {
        case 1:
            openModal<TDSHSF>();
            break;
        case 2:
            openModal<TDSKTF>();
            break;
        case 3:
            openModal<TDSThuF>();
            break;
        default:
            break;
        }
    };
}
