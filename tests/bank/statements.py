# Writes a bank statement in one bank's layout, as the tests read it back: python3 statements.py LAYOUT PATH
# The same four transactions in every layout: three credits and one debit.
import datetime
import sys

layout, path = sys.argv[1], sys.argv[2]
D = datetime.datetime
rows = [  # date, reference, debit, credit, description, remitter
    (D(2026, 10, 5, 8, 15), "5243.65937", 0, 1250000,
     "MBVCB.4525077405.HP HS00123 T1026.CT tu 0123456789 NGUYEN VAN A toi 0071001234567", "NGUYEN VAN A"),
    (D(2026, 10, 5, 9, 40), "5243.65990", 0, 700000, "HP HS00456 T1026", "TRAN THI B"),
    (D(2026, 10, 7, 14, 5), "5244.10001", 0, 2000000, "Nguyễn Thị Ánh nộp học phí HS00789", "NGUYEN THI ANH"),
    (D(2026, 10, 8, 10, 0), "5244.20002", 500000, 0, "Phí quản lý tài khoản", ""),
]


def dots(v):
    return "" if not v else "{:,}".format(v).replace(",", ".")


def commas(v):
    return "" if not v else "{:,}.00".format(v)


def workbook():
    import openpyxl
    wb = openpyxl.Workbook()
    return wb, wb.active


if layout == "vietcombank":  # merged title rows, captions in two languages, text amounts and dates
    wb, ws = workbook()
    ws["A1"] = "NGÂN HÀNG TMCP NGOẠI THƯƠNG VIỆT NAM"
    ws.merge_cells("A1:F1")
    ws["A2"] = "SAO KÊ TÀI KHOẢN / STATEMENT OF ACCOUNT"
    ws.merge_cells("A2:F2")
    ws["A4"] = "Số tài khoản / Account number:"
    ws["C4"] = "0071001234567"
    ws["A5"] = "Chủ tài khoản / Account name: TRUONG MAM NON HOA SEN"
    ws.append([])
    ws.append(["Ngày giao dịch\nTransaction Date", "Số tham chiếu\nReference No.", "Số tiền ghi nợ\nDebit",
               "Số tiền ghi có\nCredit", "Số dư\nBalance", "Nội dung chi tiết\nDescription"])
    balance = 10000000
    for d, ref, debit, credit, text, _ in rows:
        balance += credit - debit
        ws.append([d.strftime("%d/%m/%Y"), ref, dots(debit), dots(credit), dots(balance), text])
    ws.append(["Tổng cộng", "", dots(500000), dots(3950000), "", ""])
    wb.save(path)
elif layout == "bidv":  # "Số tiền" over "Ghi nợ" and "Ghi có", day numbers, a description on two rows
    wb, ws = workbook()
    ws["A1"] = "NGÂN HÀNG TMCP ĐẦU TƯ VÀ PHÁT TRIỂN VIỆT NAM"
    ws["A3"] = "BÁO CÁO CHI TIẾT SỐ DƯ TÀI KHOẢN"
    ws.merge_cells("A3:E3")
    ws["A10"], ws["B10"], ws["D10"], ws["E10"] = "Ngày hiệu lực", "Số tiền", "Số dư", "Mô tả"
    ws.merge_cells("B10:C10")
    ws["B11"], ws["C11"] = "Ghi nợ", "Ghi có"
    ws.append(["Dư đầu", None, None, 10000000, None])
    for d, ref, debit, credit, text, _ in rows:
        first, _, rest = text.partition(" nộp ")
        ws.append([d, debit or None, credit or None, None, first + (" nộp" if rest else "")])
        ws.cell(ws.max_row, 1).number_format = "dd/mm/yyyy"
        if rest:
            ws.append([None, None, None, None, rest])
    ws.append(["Dư cuối", None, None, 13450000, None])
    wb.save(path)
elif layout == "vietinbank":  # the day written once for its transactions
    wb, ws = workbook()
    ws["A1"] = "LỊCH SỬ GIAO DỊCH - TRANSACTION HISTORY"
    ws.append([])
    ws.append(["STT", "Ngày hạch toán / Transaction date", "Mô tả giao dịch", "Nợ/Debit", "Có/Credit"])
    last = None
    for i, (d, ref, debit, credit, text, _) in enumerate(rows, 1):
        day = d.strftime("%d/%m/%Y")
        ws.append([i, "" if day == last else day, text, debit or None, credit or None])
        last = day
    wb.save(path)
elif layout == "techcombank":  # the captions in English at row 34, under blocks of merged cells
    wb, ws = workbook()
    ws["A2"] = "TECHCOMBANK"
    for r in range(4, 32, 4):
        ws.cell(r, 1, "Thông tin tài khoản")
        ws.merge_cells(start_row=r, start_column=1, end_row=r + 2, end_column=8)
    ws["A34"], ws["B34"], ws["C34"], ws["D34"] = "Date", "Remitter", "Remitter bank", "Details"
    ws["E34"], ws["F34"], ws["G34"], ws["H34"] = "Transaction number", "Debit", "Credit", "Balance"
    for i, (d, ref, debit, credit, text, who) in enumerate(rows):
        ws.append([d.strftime("%d/%m/%Y %H:%M:%S"), who, "VCB", text, "FT" + ref.replace(".", ""),
                   debit or None, credit or None, None])
    wb.save(path)
elif layout == "xls":  # an older workbook: money out and in as "Rút ra" and "Gửi vào"
    import xlwt
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Sao ke")
    ws.write(0, 0, "SAO KÊ TÀI KHOẢN")
    captions = ["Ngày giao dịch", "Số chứng từ", "Nội dung", "Rút ra", "Gửi vào", "Số dư"]
    for c, caption in enumerate(captions):
        ws.write(3, c, caption)
    style = xlwt.easyxf(num_format_str="DD/MM/YYYY")
    for r, (d, ref, debit, credit, text, _) in enumerate(rows, 4):
        ws.write(r, 0, d.date(), style)
        ws.write(r, 1, ref)
        ws.write(r, 2, text)
        if debit:
            ws.write(r, 3, debit)
        if credit:
            ws.write(r, 4, credit)
    wb.save(path)
elif layout == "html":  # a web page saved as .xls, as some internet banking gives "Excel"
    from html.entities import codepoint2name

    def entities(v):  # letters written as named or numbered characters, as such pages do
        return "".join("&%s;" % codepoint2name[ord(c)] if ord(c) in codepoint2name
                       else "&#%d;" % ord(c) if ord(c) > 127 else c for c in v)

    out = ['<html><head><meta charset="utf-8"></head><body><table border="1">',
           '<tr><td colspan="6"><b>VIETCOMBANK</b> &ndash; SAO K&Ecirc; T&Agrave;I KHO&#7842;N</td></tr>',
           '<tr><td colspan="2">Số tài khoản:</td><td colspan="4">0071001234567</td></tr>',
           '<tr><th>Ngày giao dịch<br/>Transaction Date</th><th>Số tham chiếu<br>Reference No.</th>'
           '<th>Số tiền ghi nợ<br>Debit</th><th>Số tiền ghi có<br>Credit</th><th>Số dư<br>Balance</th>'
           '<th>Nội dung chi tiết<br>Description</th></tr>']
    for d, ref, debit, credit, text, _ in rows:
        cells = [d.strftime("%d/%m/%Y"), ref, dots(debit) or "&nbsp;", dots(credit) or "&nbsp;", "&nbsp;",
                 entities(text)]
        out.append("<tr>" + "".join('<td style="mso-number-format:\'\\@\'">%s</td>' % c for c in cells) + "</tr>")
    out.append("</table></body></html>")
    open(path, "w", encoding="utf-8").write("\n".join(out))
elif layout.startswith("csv-"):  # csv-ENCODING: UTF-8 with a mark, UTF-16 with a mark, Windows-1258
    encoding = layout[4:]
    sep = {"utf-8-sig": ",", "utf-16": "\t", "cp1258": ";"}[encoding]

    def quoted(v):
        v = str(v)
        return '"' + v.replace('"', '""') + '"' if sep in v or '"' in v else v

    lines = [sep.join(["Ngày giao dịch", "Số bút toán", "Phát sinh nợ", "Phát sinh có", "Nội dung"])]
    for d, ref, debit, credit, text, _ in rows:
        lines.append(sep.join(quoted(v) for v in [d.strftime("%d/%m/%Y"), ref, commas(debit), commas(credit), text]))
    text = "\r\n".join(lines) + "\r\n"
    if encoding == "cp1258":
        # Windows-1258 has letters with ^, ˘ and horn, and writes the five tones as marks after them.
        import unicodedata
        tones = {"\u0300", "\u0301", "\u0303", "\u0309", "\u0323"}
        out = b""
        for ch in text:
            try:
                out += ch.encode("cp1258")
            except UnicodeEncodeError:
                parts = unicodedata.normalize("NFD", ch)
                base = unicodedata.normalize("NFC", "".join(p for p in parts if p not in tones))
                out += base.encode("cp1258") + "".join(p for p in parts if p in tones).encode("cp1258")
        open(path, "wb").write(out)
    else:
        open(path, "wb").write(text.encode(encoding))
else:
    raise SystemExit("unknown layout " + layout)
