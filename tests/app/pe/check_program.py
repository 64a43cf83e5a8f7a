#!/usr/bin/env python3
"""Checks a built setup program (setup.exe, setup3.exe) as Windows would load it.

    check_program.py --objdump OBJDUMP --source-dir DIR --version-header HEADER PROGRAM.exe

- Its import table names only Windows' known DLLs (the DLLs that Windows always takes from
  the system folder): any other DLL would first be looked for in the folder the program is
  started from, a downloads folder, where a planted DLL would run with administrator rights.
- Its entry point is the toolkit's hardened entry, which first limits the DLL search to the
  system folder (SetDefaultDllDirectories, found at run time, never imported) and only then
  starts the C runtime.
- Its manifest asks for administrator rights, declares the program DPI-aware and written for
  Windows 7 to 11, and does not ask for the common controls 6.
- Its version resource is Russian and carries the texts of the product's version header, and
  its icon has the sizes 16, 32 and 48.
Prints every fault found and exits 1 if there is any.
"""
import argparse
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

# The known DLLs that Windows 7 to 11 all have (the KnownDLLs registry key of each version
# lists more, which are not the same in every version).
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll",
    "oleaut32.dll", "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll",
}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24

faults = []


def fault(text):
    faults.append(text)


def objdump(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


# ---- resources ----------------------------------------------------------------------------

class PeFile:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            vsize, vaddr, raw_size, raw_ptr = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((vaddr, max(vsize, raw_size), raw_ptr))

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raw
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def resources(self, type_id):
        """{name id: bytes of its first language} of one resource type."""
        if self.resource_rva == 0:
            return {}
        base = self.offset(self.resource_rva)

        def entries(at):
            named, ids = struct.unpack_from("<12xHH", self.data, base + at)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)
                yield name, target

        found = {}
        for type_name, type_dir in entries(0):
            if type_name != type_id or not type_dir & 0x80000000:
                continue
            for name, name_dir in entries(type_dir & 0x7FFFFFFF):
                if not name_dir & 0x80000000:
                    continue
                for _, leaf in entries(name_dir & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    found[name] = self.data[start:start + size]
                    break
        return found


def version_strings(block):
    """The StringFileInfo values of a version resource: {table: {key: value}}."""
    tables = {}

    def node(at, end, path):
        while at + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, at)
            if length == 0:
                break
            key_end = at + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[at + 6:key_end].decode("utf-16-le")
            value_at = (key_end + 2 + 3) & ~3
            if len(path) == 2 and path[0] == "StringFileInfo":
                text = block[value_at:value_at + 2 * value_length].decode("utf-16-le")
                tables.setdefault(path[1], {})[key] = text.rstrip("\0")
                children = end_of_value = value_at + 2 * value_length
            else:
                end_of_value = value_at + (value_length if kind == 0 else 2 * value_length)
                children = (end_of_value + 3) & ~3
            node(children, at + length, path + [key] if path or key != "VS_VERSION_INFO" else [])
            at = (at + length + 3) & ~3

    node(0, len(block), [])
    return tables


def header_macros(source_dir, header):
    """The string macros of a version header (a path in the sources), following its own
    #include of another; a later definition wins, as in the preprocessor."""
    macros = {}
    for line in open(f"{source_dir}/{header}", encoding="utf-8").read().splitlines():
        include = re.match(r'#include "(.+)"', line)
        define = re.match(r'#define (\w+) "(.*)"', line)
        if include:
            macros.update(header_macros(source_dir, include.group(1)))
        elif define:
            macros[define.group(1)] = define.group(2)
    return macros


# ---- checks -------------------------------------------------------------------------------

def check_imports(tool, program):
    dlls = re.findall(r"DLL Name: (\S+)", objdump(tool, "-p", program))
    if not dlls:
        fault("no import table found")
    for dll in dlls:
        if dll.lower() not in KNOWN_DLLS:
            fault(f"imports {dll}, which is not one of Windows' known DLLs")
    imported = objdump(tool, "-p", program)
    if re.search(r"\bSetDefaultDllDirectories\b", imported):
        fault("imports SetDefaultDllDirectories: a Windows 7 without its update would not start it")


def check_entry(tool, program):
    start = int(re.search(r"start address 0x([0-9a-f]+)", objdump(tool, "-f", program)).group(1), 16)
    names = [line.split()[-1] for line in objdump(tool, "-t", program).splitlines()
             if line.startswith("[")]

    def symbol(pattern):
        found = [n for n in names if re.fullmatch(pattern, n)]
        return found[0] if found else None

    # 32-bit objects put an underscore before C names.
    entry = symbol(r"_?ToolkitGuiEntry")
    restrict = symbol(r"_*ZN7toolkit5win3231RestrictDllSearchToSystemFolderEv")
    crt = symbol(r"_?WinMainCRTStartup")
    if entry is None or restrict is None or crt is None:
        fault("the hardened entry, the DLL search limit or the C runtime's start is missing")
        return
    code = objdump(tool, "-d", f"--disassemble={entry}", program)
    at = re.search(r"^([0-9a-f]+) <" + re.escape(entry) + ">:", code, re.M)
    if at is None or int(at.group(1), 16) != start:
        fault(f"the entry point {start:#x} is not {entry}")
    calls = re.findall(r"\t(?:call|jmp)\S*\s+[0-9a-fx]+ <([^>]+)>", code)
    if calls[:2] != [restrict, crt]:
        fault(f"{entry} calls {calls}, not the DLL search limit and then the C runtime")
    if b"SetDefaultDllDirectories\0" not in open(program, "rb").read():
        fault("the name SetDefaultDllDirectories, found at run time, is not in the program")


def check_manifest(pe):
    manifests = pe.resources(RT_MANIFEST)
    if 1 not in manifests:
        fault("no application manifest (resource 24, 1)")
        return
    root = ET.fromstring(manifests[1])
    def find(name):
        return [e for e in root.iter() if e.tag.endswith("}" + name)]
    levels = [e.get("level") for e in find("requestedExecutionLevel")]
    if levels != ["requireAdministrator"]:
        fault(f"the manifest asks for the execution level {levels}, not requireAdministrator")
    aware = [e.text.strip().lower() for e in find("dpiAware")]
    if aware != ["true"]:
        fault(f"the manifest's dpiAware is {aware}, not true")
    ids = {e.get("Id").lower() for e in find("supportedOS")}
    for guid, name in SUPPORTED_OS.items():
        if guid not in ids:
            fault(f"the manifest does not name {name} as supported")
    if any("Common-Controls" in (e.get("name") or "") for e in find("assemblyIdentity")):
        fault("the manifest asks for the common controls 6")


def check_version_and_icon(pe, source_dir, header):
    expected = header_macros(source_dir, header)
    versions = pe.resources(RT_VERSION)
    if 1 not in versions:
        fault("no version resource")
    else:
        tables = version_strings(versions[1])
        strings = tables.get("041904E3") or tables.get("041904e3")
        if strings is None:
            fault(f"the version resource has no Russian table (1251), only {list(tables)}")
        else:
            for key, macro in (("FileDescription", "PRODUCT_FILE_DESCRIPTION"),
                               ("ProductName", "PRODUCT_NAME"),
                               ("ProductVersion", "PRODUCT_VERSION_TEXT"),
                               ("FileVersion", "PRODUCT_VERSION_TEXT"),
                               ("CompanyName", "PRODUCT_COMPANY")):
                if strings.get(key) != expected.get(macro):
                    fault(f"the version's {key} is {strings.get(key)!r}, "
                          f"not {expected.get(macro)!r} of {header}")
    groups = pe.resources(RT_GROUP_ICON)
    if not groups:
        fault("no icon")
        return
    group = next(iter(groups.values()))
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = sorted((group[6 + 14 * i] or 256) for i in range(count))
    if sizes != [16, 32, 48]:
        fault(f"the icon has the sizes {sizes}, not 16, 32 and 48")
    if len(pe.resources(RT_ICON)) != count:
        fault("the icon's images are not all there")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--version-header", required=True, help="its path in the sources")
    parser.add_argument("program")
    args = parser.parse_args()
    pe = PeFile(open(args.program, "rb").read())
    check_imports(args.objdump, args.program)
    check_entry(args.objdump, args.program)
    check_manifest(pe)
    check_version_and_icon(pe, args.source_dir, args.version_header)
    for text in faults:
        print(f"{args.program}: {text}")
    if faults:
        sys.exit(1)
    print(f"{args.program}: imports, entry, manifest, version and icon as expected")


if __name__ == "__main__":
    main()
