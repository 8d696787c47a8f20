"""N records of the eight kinds of value the data generator benchmark makes, as JSON text."""
import json
import sys
import datetime

from faker import Faker

count = int(sys.argv[1])
fake = Faker("en_US")
start = datetime.date(2025, 1, 1)
end = datetime.date(2026, 1, 1)
rows = []
for _ in range(count):
    rows.append({
        "id": str(fake.uuid4()).upper(),
        "name": fake.first_name() + " " + fake.last_name(),
        "email": fake.email(),
        "active": "true" if fake.pybool() else "false",
        "site": "https://example.com/" + fake.word(),
        "age": str(fake.random_int(18, 90)),
        "joined": fake.date_between(start, end).isoformat(),
        "address": fake.street_address() + " " + fake.secondary_address(),
    })
text = json.dumps(rows, indent=2)
sys.stdout.write(text)
