#!/usr/bin/python3
"""The version resource of a Windows DLL, read back from the file with pefile
(Debian's python3-pefile), against what the build put into it:

    check-version.py DLL VERSION COMPANY PRODUCT DESCRIPTION

Prints the resource as read; exits 1 when a field differs."""
import sys

import pefile

dll, version, company, product, description = sys.argv[1:6]
pe = pefile.PE(dll)
failures = []

fixed = pe.VS_FIXEDFILEINFO[0]
numbers = [int(n) for n in version.split(".")] + [0]
ms, ls = (numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3]
print("fixed: FileVersion %d.%d.%d.%d ProductVersion %d.%d.%d.%d FileType %d FileOS 0x%x" % (
    fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF, fixed.FileVersionLS >> 16,
    fixed.FileVersionLS & 0xFFFF, fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xFFFF,
    fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xFFFF, fixed.FileType, fixed.FileOS))
if (fixed.FileVersionMS, fixed.FileVersionLS) != (ms, ls):
    failures.append("fixed file version")
if (fixed.ProductVersionMS, fixed.ProductVersionLS) != (ms, ls):
    failures.append("fixed product version")
if fixed.FileType != 2:  # VFT_DLL
    failures.append("file type %d, not a DLL" % fixed.FileType)

strings = {}
translations = []
for info in getattr(pe, "FileInfo", [[]])[0]:
    if info.Key == b"StringFileInfo":
        for table in info.StringTable:
            print("strings of %s:" % table.LangID.decode())
            for key, value in table.entries.items():
                print("  %s: %s" % (key.decode(), value.decode()))
                strings[key.decode()] = value.decode()
    elif info.Key == b"VarFileInfo":
        for var in info.Var:
            translations.append(var.entry.get(b"Translation"))
print("translation:", translations)

expected = {
    "CompanyName": company,
    "ProductName": product,
    "FileDescription": description,
    "FileVersion": version,
    "ProductVersion": version,
    "OriginalFilename": "papanel.dll",
    "InternalName": "papanel",
}
for key, value in expected.items():
    if strings.get(key) != value:
        failures.append("%s is %r, not %r" % (key, strings.get(key), value))
if translations != ["0x0409 0x04b0"]:
    failures.append("translation %r, not U.S. English in Unicode" % translations)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
