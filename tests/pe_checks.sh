# What a Windows DLL shows the system loader, checked from objdump's view of
# it. Sourced by the module checks; they set `module`, `objdump` and `strip`.
fail() { echo "FAILED: $*"; exit 1; }

# check_format FORMAT MAGIC: objdump's file format (pei-i386, pei-x86-64)
# and the optional header's magic (010b for PE32, 020b for PE32+).
check_format() {
  table=$($objdump -p "$module")
  echo "$table" | grep -q "file format $1" || fail "not a $1 file"
  echo "$table" | grep -q "Magic[[:space:]]*$2" || fail "optional header magic is not $2"
  echo "format: $1"
}

# check_exports "NAME...": exactly these names, sorted, in the export table.
check_exports() {
  exports=$(echo "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
            sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
  [ "$exports" = "$1 " ] || fail "exports are: $exports"
  echo "exports: $exports"
}

# check_imports "DLL...": every imported DLL is one of these system DLLs.
check_imports() {
  imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  echo "imports: $imports"
  for dll in $imports; do
    case " $1 " in
      *" $dll "*) ;;
      *) fail "imports $dll, which is not a system DLL" ;;
    esac
  done
}

# check_size KIB: the stripped DLL is smaller than KIB kibibytes.
check_size() {
  stripped=$(mktemp)
  trap 'rm -f "$stripped"' EXIT
  $strip -o "$stripped" "$module"
  size=$(wc -c < "$stripped")
  echo "stripped size: $size bytes"
  [ "$size" -lt $(($1 * 1024)) ] || fail "stripped DLL is $size bytes, not under $1 KiB"
}
