#pragma once

// The one-letter flags stored in CHAR(1) columns (SO_BUOI, MIEN_GIAM, DANH_DAU, THOI_HOC): "C" for có
// (yes), "K" for không (no). Stored files rely on these letters.
inline constexpr char kYes[] = "C";
inline constexpr char kNo[] = "K";
