#!/usr/bin/env python3
"""Writes a large synthetic Velmora database in the sample schema, with its full-text files.

    python3 bench/gen_db.py OUT [--names N] [--cards M] [--books B] [--seed S]

The defaults are the shape the benchmarks measure: 205,000 spellings in families of 1 to
20, 20,000 books, 68,000 cards of 100 to 3,000 characters (a quarter with pointed
words), each linked to one to three spellings. Four men's names are very common; their
first spellings are linked to exactly this many cards, whatever the other sizes:

    אברהם 5,000    יצחק 2,000    יעקב 1,000    משה 500

(with fewer cards than these need, the counts shrink in proportion). Full-text files,
Windows-1255 with CR LF, are written beside OUT for one card in twenty. The same
arguments give the same files.
"""
import argparse
import os
import random
import sqlite3
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "sampledata", "schema.sql")

COMMON = [("אברהם", 5000), ("יצחק", 2000), ("יעקב", 1000), ("משה", 500)]

LETTERS = "אבגדהוזחטיכלמנסעפצקרשת"
FINALS = {"כ": "ך", "מ": "ם", "נ": "ן", "פ": "ף", "צ": "ץ"}
# Vowel points and marks with a Windows-1255 form (sheva to qamats qatan, dagesh, the
# shin and sin dots).
POINTS = [chr(c) for c in range(0x05B0, 0x05BA)] + ["\u05BB", "\u05BC", "\u05C1", "\u05C2"]
LATIN = ["Prag", "Amsterdam", "Livorno", "Salonika", "Fez", "Vilna", "Cracow", "Izmir"]

# Everyday words of the passages; the rest of the vocabulary is made of random letters,
# so that the text is as varied as real text (a word-width cache must not always hit).
WORDS = ("בגט שנכתב בקהילת נכתב המכונה ולא חששו לשינוי הכתיב מי ששמו וקורין לו כותבין דמתקרי "
         "שאלה ששמו בפי הכל ובשטר כתובתו איך יכתבו תשובה שניהם ראיתי בפנקס קהל שכתבו בלי "
         "שום כינוי ונראה שכך היה מנהגם השם נהוג בקהילות ויש כתב הרב אין לחוש אם במקום "
         "שהכל יודעים שהוא שם אחד נשאלתי על ונקרא השבתי כמו שנקרא רוב העולם בספרי נמצא "
         "ואחריו והסופר הקפיד כן הוא בכתב יד ישן ובדפוס נדפס וכן שמעתי מזקני שהיו למי "
         "בעריסה מעשה בסופר שכתב ופסלו את הגט עד שחזרו וכתבוהו כהלכה הכינוי לשון חיבה של "
         "ואין בו שינוי").split()
PLACES = ["פראג", "ורמייזא", "קראקא", "לבוב", "וילנא", "פאס", "מכנאס", "תוניס", "בגדאד", "חלב",
          "שאלוניקי", "איזמיר", "ליוורנו", "ג'רבה", "ברודי", "פרנקפורט", "אמשטרדם", "ירושלים"]
PLACES_IN_BOOK = ["סימן", "סעיף", "אות", "דף", "עמ'", "חלק ב סימן", "תשובה"]
BOOK_WORDS = ("שמות אנשים ונשים קונטרס הגיטין טוב שם אהלי תמר שערי ורד בית יעקב החדש רשימת "
              "נחלת אבות כתב דברי שלום סדר המבואר עטרת זקנים מעין גנים לקט פרי הארץ פנקס "
              "חברה קדישא זכרון תורה חיים מקור ברוך דרך ישרה").split()


def hebrew_number(n):
    ones = ["", "א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט"]
    tens = ["", "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ"]
    hundreds = ["", "ק", "ר", "ש", "ת"]
    n = n % 500
    s = hundreds[n // 100] + tens[(n % 100) // 10] + ones[n % 10]
    return s.replace("יה", "טו").replace("יו", "טז") or "א"


def random_word(rnd, low, high):
    w = "".join(rnd.choice(LETTERS) for _ in range(rnd.randint(low, high)))
    return w[:-1] + FINALS.get(w[-1], w[-1])


def pointed(rnd, word):
    out = []
    for c in word:
        out.append(c)
        if c in LETTERS or c in FINALS.values():
            out.append(rnd.choice(POINTS))
    return "".join(out)


class Generator:
    def __init__(self, args):
        self.rnd = random.Random(args.seed)
        self.args = args
        self.vocabulary = WORDS + list({random_word(self.rnd, 2, 7) for _ in range(20000)})

    def spellings(self):
        """(type, family number, description, [spellings]) with `names` spellings in all."""
        rnd = self.rnd
        taken = {("M", s) for s, _ in COMMON}
        families = []
        total = 0
        # The common names come first: family numbers 1 to 4 of the men.
        for i, (main, _) in enumerate(COMMON):
            members = [main]
            while len(members) < 6:
                s = main + random_word(rnd, 1, 2)
                if ("M", s) not in taken:
                    taken.add(("M", s))
                    members.append(s)
            families.append(("M", str(i + 1), main, members))
            total += len(members)
        numbers = {"M": len(COMMON), "F": 0}
        while total < self.args.names:
            type_ = "M" if rnd.random() < 0.6 else "F"
            size = min(self.args.names - total, min(20, max(1, int(rnd.expovariate(1 / 4.0)) + 1)))
            members = []
            while len(members) < size:
                s = random_word(rnd, 2, 8)
                if (type_, s) not in taken:
                    taken.add((type_, s))
                    members.append(s)
            numbers[type_] += 1
            description = members[0] if len(members) < 2 or rnd.random() < 0.7 else \
                "%s (%s)" % (members[0], members[1])
            families.append((type_, str(numbers[type_]), description, members))
            total += size
        return families

    def books(self):
        rnd = self.rnd
        order = list(range(1, self.args.books + 1))
        rnd.shuffle(order)
        rows = []
        for num in range(1, self.args.books + 1):
            kind = "S" if rnd.random() < 0.45 else "R"
            title = " ".join(rnd.choice(BOOK_WORDS) for _ in range(rnd.randint(1, 4)))
            if kind == "S":
                title = 'שו"ת ' + title
            if rnd.random() < 0.3:
                title += " " + random_word(rnd, 3, 6)
            author = None if rnd.random() < 0.1 else "ר' %s %s" % (random_word(rnd, 3, 6), random_word(rnd, 3, 7))
            biblio = None if rnd.random() < 0.2 else self.sentence(rnd.randint(60, 300), [])
            rows.append((num, title, author, kind, "A" if rnd.random() < 0.55 else "S", biblio, order[num - 1]))
        return rows

    def sentence(self, length, names, pointed_share=0.0):
        """About `length` characters of text with every name of `names` in it."""
        rnd = self.rnd
        words = []
        size = 0
        pending = list(names)
        while size < length or pending:
            r = rnd.random()
            if pending and (r < 0.08 or size >= length):
                w = pending.pop(0)
                if rnd.random() < pointed_share:
                    w = pointed(rnd, w)
            elif r < 0.12:
                w = rnd.choice(PLACES)
            elif r < 0.125:
                w = rnd.choice(LATIN)
            elif r < 0.13:
                w = str(rnd.randint(1, 1900))
            else:
                # Half the words are everyday ones, as in real text.
                w = rnd.choice(WORDS if rnd.random() < 0.5 else self.vocabulary)
                if rnd.random() < pointed_share:
                    w = pointed(rnd, w)
            if words and rnd.random() < 0.08:
                words[-1] += rnd.choice([",", ".", ";", ":"])
            words.append(w)
            size += len(w) + 1
        text = " ".join(words)
        # A few passages keep the line breaks of their source.
        if length > 400 and rnd.random() < 0.05:
            cut = text.find(" ", len(text) // 2)
            if cut > 0:
                text = text[:cut] + "\r\n" + text[cut + 1:]
        return text + "."

    def passage_length(self):
        r = self.rnd.random()
        if r < 0.10:
            return self.rnd.randint(100, 200)
        if r < 0.80:
            return self.rnd.randint(200, 600)
        if r < 0.95:
            return self.rnd.randint(600, 1500)
        return self.rnd.randint(1500, 2940)

    def cards(self, families, book_count):
        """Cards with their links: (num, book, place, file, text) and (name, type, card)."""
        rnd = self.rnd
        cards = []
        links = []
        scale = min(1.0, self.args.cards / sum(n for _, n in COMMON) / 2)
        plan = []   # one entry per card: (type, [spellings linked])
        for i, (main, count) in enumerate(COMMON):
            members = families[i][3]
            for _ in range(int(count * scale)):
                others = rnd.sample(members[1:], rnd.randint(0, 2))
                plan.append(("M", [main] + others))
        ordinary = families[len(COMMON):]
        while len(plan) < self.args.cards:
            type_, _, _, members = rnd.choice(ordinary)
            plan.append((type_, rnd.sample(members, min(len(members), rnd.randint(1, 3)))))
        rnd.shuffle(plan)
        for index, (type_, names) in enumerate(plan):
            num = 1000 + index
            share = 0.3 if rnd.random() < 0.25 else 0.0
            text = self.sentence(self.passage_length(), names, share)
            place = "" if rnd.random() < 0.1 else "%s %s" % (rnd.choice(PLACES_IN_BOOK), hebrew_number(rnd.randint(1, 499)))
            file_name = "f%d.txt" % num if rnd.random() < 0.05 else None
            cards.append((num, rnd.randint(1, book_count), place, file_name, text))
            links.extend((n, type_, num) for n in names)
        return cards, links

    def full_text(self, card):
        rnd = self.rnd
        lines = [(card[2] or "").strip(), ""]
        for _ in range(rnd.randint(1, 4)):
            lines.append(self.sentence(rnd.randint(200, 1200), []))
            lines.append("")
        lines.append("\t" + card[4].replace("\r\n", " "))
        lines.append("")
        lines.append("סוף דבר.")
        return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--names", type=int, default=205000)
    parser.add_argument("--cards", type=int, default=68000)
    parser.add_argument("--books", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.names < 4 * 6 or args.cards < 1 or args.books < 1:
        sys.exit("gen_db.py: at least 24 names, one card and one book")

    gen = Generator(args)
    families = gen.spellings()
    books = gen.books()
    cards, links = gen.cards(families, len(books))

    temporary = args.out + ".tmp"
    if os.path.exists(temporary):
        os.remove(temporary)
    db = sqlite3.connect(temporary)
    with open(SCHEMA, encoding="utf-8") as f:
        db.executescript(f.read())
    db.execute("BEGIN")
    db.executemany("INSERT INTO Name (Name, Type, Family_Num, Name_E) VALUES (?, ?, ?, ?)",
                   ((s, t, num, "n%07d" % gen.rnd.randrange(10**7)) for t, num, _, members in families for s in members))
    db.executemany("INSERT INTO Family (Type, Family_Num, Description) VALUES (?, ?, ?)",
                   ((t, num, d) for t, num, d, _ in families if gen.rnd.random() < 0.97))
    db.executemany("INSERT INTO Book (Num, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?)", books)
    db.executemany("INSERT INTO Card (Num, Book_Num, Point_To_Place, File_Name, Text) VALUES (?, ?, ?, ?, ?)", cards)
    db.executemany("INSERT INTO NameCard (Name, Type, Card_Num) VALUES (?, ?, ?)", links)
    db.commit()
    db.execute("ANALYZE")
    db.close()

    folder = os.path.dirname(os.path.abspath(args.out))
    written = 0
    for card in cards:
        if card[3]:
            with open(os.path.join(folder, card[3]), "wb") as f:
                f.write(gen.full_text(card).encode("cp1255"))
            written += 1
    os.replace(temporary, args.out)
    print("%s: %d names, %d families, %d books, %d cards, %d links, %d full texts"
          % (args.out, sum(len(f[3]) for f in families), len(families), len(books), len(cards), len(links), written))


if __name__ == "__main__":
    main()
