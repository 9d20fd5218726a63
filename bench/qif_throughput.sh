#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The QIF reader's throughput and memory against Python's xml.etree.ElementTree.parse of the
# same file, in one run: a QIF 3 results file of about QIF_MB megabytes (default 200) made of
# the sample files' hole characteristics repeated (positions at MMC and RFS on circles and
# cylinders, each with its diameter characteristic, under labelled datum reference frames), every
# measured feature carrying a point cloud. Half the clouds are written one element per point, half
# as one long coordinate list (both forms occur in CMM exports). Medians of QIF_RUNS runs
# (default 3) of wall time, and the peak memory (GNU time's maximum RSS), then the ratios.
# Usage: bench/qif_throughput.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/bench}
tool=$build/bench/qif-read
[[ -x $tool ]] || { echo "qif_throughput: $tool is missing"; exit 1; }
python=/usr/bin/python3
for need in "$python" /usr/bin/time; do
    command -v "$need" >/dev/null || { echo "qif_throughput: $need is missing (scripts/install-deps --bench)"; exit 1; }
done
megabytes=${QIF_MB:-200}
runs=${QIF_RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" - "$work/results.qif" "$megabytes" <<'PY'
import random, sys
path, megabytes = sys.argv[1], int(sys.argv[2])
random.seed(42)
# The holes of the samples: (circle or cylinder, nominal point, direction, nominal diameter,
# diameter tolerance -/+, position tolerance, material condition, frame).
holes = [
    ("Cylinder", (-5, 31.1, -71.45), (-1, 0, 0), 19, 0.13, 0.5, "MAXIMUM", 1),
    ("Circle", (0, 31.1, -71.45), (1, 0, 0), 25.4, 0.15, 0.5, "MAXIMUM", 2),
    ("Cylinder", (-1, 15, -45), (-1, 0, 0), 5, 0.025, 0.25, "MAXIMUM", 1),
    ("Cylinder", (-1, 15, -85), (-1, 0, 0), 5, 0.025, 0.25, "MAXIMUM", 1),
    ("Cylinder", (-10, 73.75, -95), (0, -1, 0), 9.5, 0.15, 0.5, "MAXIMUM", 3),
    ("Cylinder", (-65, 73.75, -95), (0, -1, 0), 9.5, 0.15, 0.5, "MAXIMUM", 3),
    ("Cylinder", (-65, 73.75, -70), (0, -1, 0), 9.5, 0.15, 0.5, "MAXIMUM", 3),
    ("Circle", (2433.974609375, 800.617431640625, 890.049621582031),
     (0.0558150216639719, -0.907624351305543, -0.41605615038579), 10, 0.4, 1, "MAXIMUM", 2),
    ("Circle", (2496.25146484375, 780.842590332031, 938.272277832031),
     (0.0418550117439991, -0.90916921031098, -0.414318120547991), 10, 0.4, 1, "REGARDLESS", 2),
]
points_per_feature = 400
head = """<?xml version="1.0" encoding="UTF-8"?>
<QIFDocument xmlns="http://qifstandards.org/xsd/qif3" versionQIF="3.0.0">
  <FileUnits><PrimaryUnits><LinearUnit><SIUnitName>meter</SIUnitName><UnitName>mm</UnitName>
  <UnitConversion><Factor>0.001</Factor></UnitConversion></LinearUnit></PrimaryUnits></FileUnits>
  <DatumDefinitions n="3">
    <DatumDefinition id="1001"><DatumLabel>A</DatumLabel></DatumDefinition>
    <DatumDefinition id="1002"><DatumLabel>B</DatumLabel></DatumDefinition>
    <DatumDefinition id="1003"><DatumLabel>C</DatumLabel></DatumDefinition>
  </DatumDefinitions>
  <DatumReferenceFrames n="3">
"""
def frame(fid, labels):
    text = '    <DatumReferenceFrame id="%d"><Datums n="%d">\n' % (fid, len(labels))
    for label, precedence in zip(labels, ("PRIMARY", "SECONDARY", "TERTIARY")):
        text += ('      <Datum><SimpleDatum><DatumDefinitionId>%d</DatumDefinitionId>'
                 '<MaterialModifier>NONE</MaterialModifier></SimpleDatum><Precedence>'
                 '<PrecedenceEnum>%s</PrecedenceEnum></Precedence></Datum>\n'
                 % (1000 + "ABC".index(label) + 1, precedence))
    return text + "    </Datums></DatumReferenceFrame>\n"
head += frame(1, "BAC") + frame(2, "ABC") + frame(3, "AB") + "  </DatumReferenceFrames>\n"

def fmt(v):
    return " ".join("%.6f" % c for c in v)

def cloud(i, point, direction, radius):
    # Points around the measured circle: one element per point, or one coordinate list.
    d = direction
    a = (0, 1, 0) if abs(d[0]) > 0.5 else (1, 0, 0)
    u = (d[1]*a[2]-d[2]*a[1], d[2]*a[0]-d[0]*a[2], d[0]*a[1]-d[1]*a[0])
    n = sum(c*c for c in u) ** 0.5; u = tuple(c/n for c in u)
    v = (d[1]*u[2]-d[2]*u[1], d[2]*u[0]-d[0]*u[2], d[0]*u[1]-d[1]*u[0])
    pts = []
    for k in range(points_per_feature):
        t = 6.283185307179586 * k / points_per_feature
        r = radius + random.uniform(-0.004, 0.004)
        pts.append(tuple(point[j] + r*(__import__("math").cos(t)*u[j] + __import__("math").sin(t)*v[j]) for j in range(3)))
    if i % 2:
        body = "".join("<Point><Location>%s</Location><Normal>%s</Normal></Point>\n" % (fmt(p), fmt(d)) for p in pts)
        return '<MeasuredPoints n="%d">\n%s</MeasuredPoints>' % (len(pts), body)
    return '<MeasuredPointList count="%d">%s</MeasuredPointList>' % (len(pts), "\n".join(fmt(p) for p in pts))

with open(path, "w") as out:
    out.write(head)
    per_block = None
    blocks = []
    block = 0
    target = megabytes * 1000 * 1000
    written = len(head)
    defs, noms, items, fdefs, fnoms, fitems, measured, chars = ([] for _ in range(8))
    measured_bytes = 0
    # Ids: block b, hole h -> base = 10000 + (b * len(holes) + h) * 20.
    while written + measured_bytes < target:
        for h, (kind, p, d, dia, dtol, ptol, mc, fr) in enumerate(holes):
            base = 10000 + (block * len(holes) + h) * 20
            axis = kind == "Cylinder"
            loc = ("<Axis><AxisPoint>%s</AxisPoint><Direction>%s</Direction></Axis>" % (fmt(p), fmt(d))
                   if axis else "<Location>%s</Location><Normal>%s</Normal>" % (fmt(p), fmt(d)))
            fdefs.append('<%sFeatureDefinition id="%d"><InternalExternal>INTERNAL</InternalExternal><Diameter>%g</Diameter></%sFeatureDefinition>\n' % (kind, base, dia, kind))
            fnoms.append('<%sFeatureNominal id="%d"><FeatureDefinitionId>%d</FeatureDefinitionId>%s</%sFeatureNominal>\n' % (kind, base+1, base, loc, kind))
            fitems.append('<%sFeatureItem id="%d"><FeatureNominalId>%d</FeatureNominalId><FeatureName>H%d</FeatureName></%sFeatureItem>\n' % (kind, base+2, base+1, base, kind))
            defs.append('<PositionCharacteristicDefinition id="%d"><ToleranceValue>%g</ToleranceValue><DatumReferenceFrameId>%d</DatumReferenceFrameId><MaterialCondition>%s</MaterialCondition><ZoneShape><DiametricalZone/></ZoneShape></PositionCharacteristicDefinition>\n' % (base+3, ptol, fr, mc))
            defs.append('<DiameterCharacteristicDefinition id="%d"><Tolerance><MaxValue>%g</MaxValue><MinValue>%g</MinValue><DefinedAsLimit>false</DefinedAsLimit></Tolerance></DiameterCharacteristicDefinition>\n' % (base+4, dtol, -dtol))
            noms.append('<PositionCharacteristicNominal id="%d"><CharacteristicDefinitionId>%d</CharacteristicDefinitionId></PositionCharacteristicNominal>\n' % (base+5, base+3))
            noms.append('<DiameterCharacteristicNominal id="%d"><CharacteristicDefinitionId>%d</CharacteristicDefinitionId><TargetValue>%g</TargetValue></DiameterCharacteristicNominal>\n' % (base+6, base+4, dia))
            items.append('<PositionCharacteristicItem id="%d"><Name>P%d</Name><FeatureItemIds n="1"><Id>%d</Id></FeatureItemIds><CharacteristicNominalId>%d</CharacteristicNominalId></PositionCharacteristicItem>\n' % (base+7, base, base+2, base+5))
            items.append('<DiameterCharacteristicItem id="%d"><Name>D%d</Name><FeatureItemIds n="1"><Id>%d</Id></FeatureItemIds><CharacteristicNominalId>%d</CharacteristicNominalId></DiameterCharacteristicItem>\n' % (base+8, base, base+2, base+6))
            mp = tuple(c + random.uniform(-0.05, 0.05) for c in p)
            mdia = dia + random.uniform(-dtol, dtol)
            mloc = ("<Axis><AxisPoint>%s</AxisPoint><Direction>%s</Direction></Axis>" % (fmt(mp), fmt(d))
                    if axis else "<Location>%s</Location><Normal>%s</Normal>" % (fmt(mp), fmt(d)))
            text = '<%sFeatureMeasurement id="%d"><FeatureItemId>%d</FeatureItemId>%s<Diameter>%.6f</Diameter>\n%s\n</%sFeatureMeasurement>\n' % (kind, base+9, base+2, mloc, mdia, cloud(h, mp, d, mdia / 2), kind)
            measured.append(text)
            measured_bytes += len(text)
            chars.append('<DiameterCharacteristicMeasurement id="%d"><Status><CharacteristicStatusEnum>PASS</CharacteristicStatusEnum></Status><CharacteristicItemId>%d</CharacteristicItemId><FeatureMeasurementIds n="1"><Id>%d</Id></FeatureMeasurementIds><Value>%.6f</Value></DiameterCharacteristicMeasurement>\n' % (base+10, base+8, base+9, mdia))
            chars.append('<PositionCharacteristicMeasurement id="%d"><Status><CharacteristicStatusEnum>PASS</CharacteristicStatusEnum></Status><CharacteristicItemId>%d</CharacteristicItemId><FeatureMeasurementIds n="1"><Id>%d</Id></FeatureMeasurementIds><Value>0</Value></PositionCharacteristicMeasurement>\n' % (base+11, base+7, base+9))
        block += 1
        written = sum(len(x) for x in (fdefs + fnoms + fitems + defs + noms + items + chars)) if block % 50 == 0 else written
    def section(name, parts, n=True):
        return "<%s n=\"%d\">\n%s</%s>\n" % (name, len(parts), "".join(parts), name)
    out.write("<Features>\n" + section("FeatureDefinitions", fdefs) + section("FeatureNominals", fnoms) + section("FeatureItems", fitems) + "</Features>\n")
    out.write("<Characteristics>\n" + section("CharacteristicDefinitions", defs) + section("CharacteristicNominals", noms) + section("CharacteristicItems", items) + "</Characteristics>\n")
    out.write('<Results><MeasurementResultsSet n="1"><MeasurementResults id="9">\n')
    out.write(section("MeasuredFeatures", measured))
    out.write("<MeasuredCharacteristics>" + section("CharacteristicMeasurements", chars) + "</MeasuredCharacteristics>\n")
    out.write('<ActualComponentIds n="1"><Id>8</Id></ActualComponentIds></MeasurementResults></MeasurementResultsSet>\n')
    out.write('<ActualComponentSets n="1"><ActualComponentSet n="1"><ActualComponent id="8"><SerialNumber>BENCH-1</SerialNumber></ActualComponent></ActualComponentSet></ActualComponentSets></Results>\n</QIFDocument>\n')
PY
file=$work/results.qif
size=$(stat -c %s "$file")
echo "QIF results file: $((size / 1000000)) MB, $("$tool" "$file")"

# Wall seconds, processor seconds (user + system) and maximum RSS (kB) of one command. On a
# shared machine the processor time is the steadier figure; both are reported.
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours_t=() ours_c=() ours_m=() py_t=() py_c=() py_m=()
for ((i = 0; i < runs; i++)); do
    read -r t c m < <(measure "$tool" "$file"); ours_t+=("$t"); ours_c+=("$c"); ours_m+=("$m")
    read -r t c m < <(measure "$python" -c 'import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1])' "$file")
    py_t+=("$t"); py_c+=("$c"); py_m+=("$m")
done
med() { printf '%s\n' "$@" | median; }
awk -v ot="$(med "${ours_t[@]}")" -v oc="$(med "${ours_c[@]}")" -v om="$(med "${ours_m[@]}")" \
    -v pt="$(med "${py_t[@]}")" -v pc="$(med "${py_c[@]}")" -v pm="$(med "${py_m[@]}")" \
    -v mb="$size" 'BEGIN {
    printf "%-28s %9s %9s %11s %9s\n", "median of runs", "wall s", "cpu s", "MB/s (wall)", "peak MB"
    printf "%-28s %9.2f %9.2f %11.1f %9.1f\n", "holvane QIF reader", ot, oc, mb / 1e6 / ot, om / 1024
    printf "%-28s %9.2f %9.2f %11.1f %9.1f\n", "python3 ElementTree.parse", pt, pc, mb / 1e6 / pt, pm / 1024
    printf "holvane: %.1fx as fast (wall), %.1fx (processor time), %.1f%% of the memory\n",
        pt / ot, pc / oc, 100 * om / pm
}'
