"""JSON to XML with Python's own json and xml.etree modules: the anchor for the converter's
JSON to XML benchmark (objects as child elements, arrays as "item" elements, under "root")."""
import json
import sys
import xml.etree.ElementTree as ET


def add(parent, name, value):
    element = ET.SubElement(parent, name)
    if isinstance(value, dict):
        for key, item in value.items():
            add(element, key, item)
    elif isinstance(value, list):
        for item in value:
            add(element, "item", item)
    else:
        element.text = json.dumps(value) if not isinstance(value, str) else value


root = ET.Element("root")
data = json.load(open(sys.argv[1]))
for item in data if isinstance(data, list) else [data]:
    add(root, "item", item)
ET.indent(root, space="\t")
sys.stdout.write(ET.tostring(root, encoding="unicode"))
