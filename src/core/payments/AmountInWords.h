#pragma once

#include <QString>

// An amount of đồng read out in words as a receipt writes it: "Một triệu không trăm năm mươi nghìn đồng".
// Every group after the first is read in full, "không trăm" included, so that 1.005 never reads as 1.500;
// "linh", "nghìn" and "bốn" are the defaults. A negative amount starts with "Âm".
QString amountInWords(qint64 amount);
