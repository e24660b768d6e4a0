#!/usr/bin/env bash
# The shipped device files (data/devices/*.device.json) are gen_device's output; the table below
# records the options that make each one. Regenerates them all, or with --check regenerates them
# into a scratch directory and fails, naming the file, when any differs from the committed bytes.
#
#   scripts/gen-devices.sh [--check] GEN_DEVICE [DATA_DIR]
#
# GEN_DEVICE is the built tools/gen_device; DATA_DIR defaults to the repository's data/devices.
# Family files are written by hand (several devices each) and are not touched. The PLL table files
# (*.pll.json) and the transceiver PMA rule files (*.pma.json) are gen_device's output too, one per
# family in the lists below the device table.
set -euo pipefail

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 [--check] GEN_DEVICE [DATA_DIR]" >&2
  exit 2
fi
gen=$1
data=${2:-$(cd "$(dirname "$0")/.." && pwd)/data/devices}

# Options every device of a size has: a small device with 24 pads, a large one with 320.
small="--pads 24 --blocks 300"
large="--pads 320 --blocks 5000"
# Highest IO data rates (Mbps in and out) of each IO standard a family's pads take, both die sides.
rates="--io-rates LVCMOS_18:250:250,LVCMOS_12:200:200,SSTL_12:1600:1600,POD_12:2666:2666,LVDS:1600:1434"
rates_hv="--io-rates LVTTL_30:100:100,LVCMOS_30:100:100,LVCMOS_25:150:150,LVCMOS_18_HV:200:200,LVCMOS_12_HV:150:150,SSTL_18_II:800:800,LVDS:1250:1050"
transceivers="--calibration-elements HSSI_RX_CHANNEL,HSSI_TX_CHANNEL"
# Transceiver families: the cluster kinds of their transceiver layout and the fastest data rate
# (Mbps) of their transceiver pads.
xcvr="--transceiver-clusters yes --xcvr-max-mbps"
# Pelgar and Halvrin LABs have Zelo register sites (and their FF blocks a physical implementation);
# Halvrin memory columns have the uNOC.
zelo="--lab-zelo-sites 4 --phys-impls yes"
# Dravon and Pelgar devices carry what the resource reports count: DLLs, IOPLLs, transceiver
# channel blocks and the pad flags of bonded channels and banks.
avail="--availability yes"
# Pelgar devices carry what the Pelgar panels count: an ALM under every logic element and the LABs'
# routing by kind; the large device has DSP-pravix (tensor) blocks, the small one none.
pelgar="--alm yes --lab-routing yes"

# file | family | device | options
table=$(cat <<TABLE
ar10.device.json|ARDEN|AR10|$small $rates
br10.device.json|BRELLA|BR10|$small $rates $xcvr 6375
bs10.device.json|BRELLA_II|BS10|$small $rates $xcvr 12500
dc10.device.json|DURROW_C|DC10|$small $rates
de10.device.json|DURROW_E|DE10|$small $rates
dr10.device.json|DURROW|DR10|$small $transceivers $rates --migration-cells yes
dt10.device.json|DURROW_II|DT10|$small $rates $xcvr 6144
du10.device.json|DURROW_II_C|DU10|$small $rates $xcvr 6144
dv10.device.json|DRAVON|DV10|$small $rates $xcvr 17400 $avail
dv80.device.json|DRAVON|DV80|$large --migration DV80-P400-I2,DV10-P128-C1 $rates $xcvr 17400 $avail
hd10.device.json|HALVRIN_DX|HD10|$small $rates
hs10.device.json|HALVRIN_SX|HS10|$small $rates
hv10.device.json|HALVRIN|HV10|$small $transceivers $rates $zelo --unoc yes $xcvr 28900
hv80.device.json|HALVRIN|HV80|$large --migration HV80-P400-I2,HV10-P128-C1 $rates $zelo --unoc yes $xcvr 28900
kl10.device.json|KELLAN|KL10|$small $rates
os10.device.json|OSTVAR|OS10|$small $rates --ostvar-types k4200r
pg10.device.json|PELGAR|PG10|$small $transceivers $rates $zelo $xcvr 28300 $avail --block-model yes $pelgar
pg80.device.json|PELGAR|PG80|$large --migration PG80-P400-I2,PG10-P128-C1 $rates $zelo $xcvr 28300 $avail --block-model yes $pelgar --dsp-pravix 8
qr10.device.json|QUOR|QR10|$small $rates
qs10.device.json|QUOR_II|QS10|$small $rates
rk10.device.json|HALVRIN_RK|RK10|$small $rates --transceiver-quads yes $xcvr 58000
sg10.device.json|SEVRIN_GX|SG10|$small $rates $xcvr 6375
sv10.device.json|SEVRIN|SV10|$small $rates
tb10.device.json|TAVIK_II|TB10|$small $rates
tc10.device.json|TAVIK_III|TC10|$small $rates
tx10.device.json|TAVIK10GX|TX10|$small $rates $xcvr 17400
tx80.device.json|TAVIK10GX|TX80|$large --migration TX80-P400-I2,TX10-P128-C1 $rates $xcvr 17400
vb10.device.json|VELMORA_II|VB10|$small $rates
vc10.device.json|VELMORA_III|VC10|$small $rates
vd10.device.json|VELMORA_IV|VD10|$small $rates
ve10.device.json|VELMORA_V|VE10|$small $rates
yd10.device.json|YULDRIN|YD10|$small $rates_hv
yd80.device.json|YULDRIN|YD80|$large --migration YD80-P400-I2,YD10-P128-C1 $rates_hv
TABLE
)

out=$data
if [ $check = 1 ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

status=0
listed=" "
while IFS='|' read -r file family device options; do
  listed="$listed$file "
  # The options are words of the table above, never outside input, so plain word splitting is meant.
  # shellcheck disable=SC2086
  "$gen" --family "$family" --device "$device" $options --out "$out/$file"
  if [ $check = 1 ] && ! cmp -s "$out/$file" "$data/$file"; then
    echo "$data/$file: differs from what gen_device makes of its row in $0" >&2
    status=1
  fi
done <<< "$table"

# Per-family side files: one file <family>.<kind>.json per listed family, made by
# `gen_device --<kind>-family FAMILY`; a shipped file of that kind whose family is not listed is an
# error.
gen_family_files() {
  local kind=$1 label=$2 families=$3 listed=" " family file path name
  for family in $families; do
    file="$(echo "$family" | tr '[:upper:]' '[:lower:]').$kind.json"
    listed="$listed$file "
    "$gen" --"$kind"-family "$family" --out "$out/$file"
    if [ $check = 1 ] && ! cmp -s "$out/$file" "$data/$file"; then
      echo "$data/$file: differs from what gen_device makes of its family in $0" >&2
      status=1
    fi
  done
  for path in "$data"/*."$kind".json; do
    [ -e "$path" ] || continue
    name=$(basename "$path")
    case "$listed" in
      *" $name "*) ;;
      *) echo "$path: no family in the $label list of $0" >&2; status=1 ;;
    esac
  done
}

# The PLL table files: one per family with a PLL computation.
gen_family_files pll PLL "DRAVON HALVRIN PELGAR TAVIK10GX YULDRIN"
# The transceiver PMA rule files: one per family with transceiver PMA rules.
gen_family_files pma PMA "DRAVON PELGAR TAVIK10GX"

# A shipped device file without a row would drift unnoticed.
for path in "$data"/*.device.json; do
  name=$(basename "$path")
  case "$listed" in
    *" $name "*) ;;
    *) echo "$path: no row in $0" >&2; status=1 ;;
  esac
done
exit $status
