#!/usr/bin/env python3
"""Writes data.sql and the full-text sources under texts/ from the word lists below.

The output is committed and is what the build reads; run this again after changing the
lists (python3 sampledata/generate.py). The choices are seeded, so the output only
changes when the lists do.
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

# (family number, description or None for a family without a Family row,
#  [(spelling, sort key), ...]); the first spelling is the family's main form.
MEN = [
    ("1", "אברהם", [("אברהם", "Avraham"), ("אברם", "Avram"), ("אברמל", "Avreml"), ("אברמקה", "Avremke"), ("אברמצי", "Avremtsi")]),
    ("2", "יצחק", [("יצחק", "Yitzchak"), ("איציק", "Itzik"), ("איצל", "Itzl"), ("יצחאק", "Yitzhak")]),
    ("3", "יעקב (קופל)", [("יעקב", "Yaakov"), ("יעקוב", "Yakov"), ("קופל", "Kopl"), ("יענקל", "Yankl"), ("ז'אק", "Zhak")]),
    ("4", "משה", [("משה", "Moshe"), ("מוישה", "Moishe"), ("מויש", "Moish"), ("מוסא", "Musa")]),
    ("5", "אהרן", [("אהרן", "Aharon"), ("אהרון", "Aharon2"), ("אהרל", "Arl"), ("ארקה", "Arke")]),
    ("6", "דוד", [("דוד", "David"), ("דויד", "David2"), ("דודל", "Dovidl"), ("דאוד", "Daud")]),
    ("7", "שלמה (זלמן)", [("שלמה", "Shlomo"), ("זלמן", "Zalmen"), ("זלמל", "Zalml"), ("שלומו", "Shlomo2")]),
    ("8", "יוסף", [("יוסף", "Yosef"), ("יוסל", "Yosl"), ("יוזפא", "Yozefa"), ("יוסי", "Yossi")]),
    ("9", "בנימין", [("בנימין", "Binyamin"), ("בנימן", "Binyamin2"), ("ביניש", "Binish")]),
    ("10", "מנחם (מענדל)", [("מנחם", "Menachem"), ("מענדל", "Mendl"), ("מנדל", "Mendl2")]),
    ("11", "אליהו", [("אליהו", "Eliyahu"), ("אליה", "Eliya"), ("אליא", "Elia"), ("איליא", "Ilya")]),
    ("12", "שמואל", [("שמואל", "Shmuel"), ("שמעריל", "Shmerl"), ("שמולקה", "Shmulke"), ("זנוויל", "Zanvil")]),
    ("13", "ישראל (איסר)", [("ישראל", "Yisrael"), ("איסר", "Iser"), ("איסרל", "Iserl"), ("שרוליק", "Sroulik")]),
    ("14", "חיים", [("חיים", "Chaim"), ("חיימקה", "Chaimke"), ("היימן", "Hyman"), ("חיימל", "Chaiml")]),
    ("15", "נפתלי (הירץ)", [("נפתלי", "Naftali"), ("הירץ", "Hirtz"), ("הירש", "Hirsh")]),
    ("16", "זאב (וולף)", [("זאב", "Zeev"), ("וולף", "Volf"), ("וועלוול", "Velvl"), ("וולוול", "Velvl2")]),
    ("17", "דב (בער)", [("דב", "Dov"), ("בער", "Ber"), ("בערל", "Berl"), ("בעריש", "Berish")]),
    ("18", "אריה (לייב)", [("אריה", "Aryeh"), ("לייב", "Leib"), ("ליב", "Leib2"), ("לייבל", "Leibl"), ("לייבוש", "Leibush")]),
    ("19", "צבי (הירש)", [("צבי", "Tzvi"), ("הירש", "Hirsh2"), ("הערשל", "Hershl"), ("הרשל", "Hershl2")]),
    ("20", "מרדכי", [("מרדכי", "Mordechai"), ("מוטל", "Motl"), ("מוטקה", "Motke"), ("מרדוך", "Mardukh")]),
    ("21", "עזרא", [("עזרא", "Ezra"), ("עזרה", "Ezra2"), ("עזרי", "Ezri")]),
    ("22", "מסעוד", [("מסעוד", "Masud"), ("מסוד", "Masud2")]),
    ("23", "יהודה", [("יהודה", "Yehuda"), ("יודל", "Yudl"), ("יידל", "Yidl"), ("יודא", "Yuda")]),
    ("24", "שמעון", [("שמעון", "Shimon"), ("שימן", "Shimen"), ("שימל", "Shiml"), ("סימון", "Simon")]),
    ("25", "רפאל", [("רפאל", "Refael"), ("רפאיל", "Refail"), ("רפול", "Raful")]),
    ("26", "נסים", [("נסים", "Nissim"), ("ניסים", "Nissim2"), ("ניסו", "Nisso")]),
    ("27", "מאיר", [("מאיר", "Meir"), ("מאירל", "Meirl"), ("מייער", "Meyer"), ("מאירקה", "Meirke")]),
    ("28", "פנחס", [("פנחס", "Pinchas"), ("פינחס", "Pinchas2"), ("פיניע", "Pinye"), ("פיני", "Pini")]),
    ("29", "אפרים (פרוים)", [("אפרים", "Efraim"), ("פרוים", "Froim"), ("פרויקה", "Froike")]),
    ("30", "שלום", [("שלום", "Shalom"), ("שולם", "Sholem"), ("שלומקה", "Shlomke")]),
    ("31", "אליעזר (לייזר)", [("אליעזר", "Eliezer"), ("לייזר", "Leizer"), ("לזר", "Lazar")]),
    ("32", None, [("מכלוף", "Makhluf"), ("מאכלוף", "Makhluf2")]),
    ("33", "שמחה", [("שמחה", "Simcha"), ("שמחל", "Simkhl"), ("בונים", "Bunim")]),
]

WOMEN = [
    ("1", "שרה", [("שרה", "Sara"), ("שרי", "Sarai"), ("סורה", "Sore"), ("סורל", "Sorl"), ("שרקה", "Sarke")]),
    ("2", "רבקה", [("רבקה", "Rivka"), ("ריבה", "Riva"), ("ריבקה", "Rivke"), ("ריווה", "Rive")]),
    ("3", "רחל", [("רחל", "Rachel"), ("רחלה", "Rochele"), ("ראחל", "Rokhl"), ("רוחל", "Rokhl2")]),
    ("4", "לאה", [("לאה", "Lea"), ("לאהלה", "Leale"), ("ליה", "Lia")]),
    ("5", "מרים", [("מרים", "Miriam"), ("מירל", "Mirl"), ("מירה", "Mira"), ("מריאם", "Mariam")]),
    ("6", "חנה", [("חנה", "Chana"), ("חנלה", "Chanele"), ("חנקה", "Chanke"), ("אנה", "Ana")]),
    ("7", "אסתר", [("אסתר", "Ester"), ("אסטר", "Ester2"), ("אסתרל", "Esterl"), ("אסתריקה", "Esterke")]),
    ("8", "דבורה", [("דבורה", "Dvora"), ("דבורל", "Dvorl"), ("דווארה", "Dvoire")]),
    ("9", "פריידא", [("פריידא", "Freida"), ("פריידל", "Freidl"), ("פרידה", "Frida")]),
    ("10", "גיטל", [("גיטל", "Gitl"), ("גיטה", "Gita"), ("גוטה", "Guta")]),
    ("11", "שמחה", [("שמחה", "Simcha"), ("שמחלה", "Simchele")]),
    ("12", "מזל", [("מזל", "Mazal"), ("מזאל", "Mazal2"), ("מזלה", "Mazala")]),
    ("13", "סולטנה", [("סולטנה", "Sultana"), ("סולטאנה", "Sultana2"), ("סלטנה", "Saltana")]),
    ("14", "יוכבד", [("יוכבד", "Yocheved"), ("יוכה", "Yokhe"), ("יוכעבד", "Yokheved")]),
    ("15", "בתיה (באשה)", [("בתיה", "Batya"), ("באשה", "Basha"), ("באשקה", "Bashke")]),
    ("16", None, [("זלדה", "Zelda"), ("זעלדא", "Zelda2")]),
]

# Pointed forms of some spellings, for passages that carry vowel points.
POINTED = {
    "אברהם": "אַבְרָהָם", "אברם": "אַבְרָם", "יצחק": "יִצְחָק", "יעקב": "יַעֲקֹב", "משה": "מֹשֶׁה",
    "אהרן": "אַהֲרֹן", "דוד": "דָּוִד", "שלמה": "שְׁלֹמֹה", "יוסף": "יוֹסֵף", "שמואל": "שְׁמוּאֵל",
    "שרה": "שָׂרָה", "רבקה": "רִבְקָה", "רחל": "רָחֵל", "לאה": "לֵאָה", "מרים": "מִרְיָם", "חנה": "חַנָּה",
    "אסתר": "אֶסְתֵּר", "שמעון": "שִׁמְעוֹן", "מאיר": "מֵאִיר", "שלום": "שָׁלוֹם",
}

# (Num, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter). Titles, authors
# and descriptions are invented for this sample.
BOOKS = [
    (1, "שמות אנשים ונשים", "ר' זכריה מפרנקפורט", "R", "A",
     "ספר שמות לכתיבת גיטין, ערוך לפי סדר האלף בית. נדפס בדפוס עץ, ארבעה חלקים בכרך אחד.", 3),
    (2, "קונטרס שמות הגיטין", "ר' יונה בן אליקים", "R", "A",
     "קונטרס קטן שנדפס בסוף ספר הלכות גיטין; כולל רשימת כינויים שנהגו בקהילות אשכנז.", 1),
    (3, "טוב שם", "ר' חביב אלפסי", "R", "S",
     "רשימת שמות שנהגו בקהילות המערב, עם הערות על הכתיב בערבית היהודית.", 2),
    (4, "שו\"ת אהלי תמר", "ר' אליקים גץ", "S", "A",
     "שאלות ותשובות בארבעה חלקים; חלק רביעי עוסק בשמות בגיטין.", 5),
    (5, "שו\"ת שערי ורד", "ר' רפאל בירדוגו", "S", "S",
     "שאלות ותשובות מחכמי מכנאס, נדפס מכתב יד.", 4),
    (6, "שו\"ת בית יעקב החדש", None, "S", "A", None, 7),
    (7, "רשימת שמות קהל ורמייזא", "פנקס הקהל", "R", "A",
     "העתקה מפנקס הקהל, שמות הנפטרים והיולדות לפי שנים.", 6),
    (8, "שו\"ת נחלת אבות", "ר' יוסף חזן", "S", "S",
     "תשובות בענייני גיטין וקידושין, עם מפתח שמות.", 8),
    (9, "כתב השמות", "ר' מנחם מנדל סופר", "R", "A", None, 10),
    (10, "שו\"ת דברי שלום", "ר' שלום מזרחי", "S", "S",
     "תשובות מחכמי בגדאד וחלב; בסופו קונטרס בדיני שמות.", 9),
    (11, "סדר הגט המבואר", "ר' דב בער סג\"ל", "R", "A",
     "סדר כתיבת הגט עם רשימת שמות וכינויים, ובה ציוני מקורות.", 12),
    (12, "שו\"ת עטרת זקנים", "ר' ישראל איסר", "S", "A",
     "שאלות ותשובות, שני חלקים. החלק השני נדפס אחרי פטירת המחבר.", 11),
    (13, "שמות הנשים במערב", "ר' מסעוד אבוטבול", "R", "S",
     "רשימת שמות נשים שנהגו במרוקו ובתוניס, בכתיבם ובמבטאם.", 14),
    (14, "שו\"ת מעין גנים", "ר' נסים הכהן", "S", "S",
     "תשובות בענייני אישות; נדפס בליוורנו.", 13),
    (15, "לקט שמות מכתבי יד", None, "R", "A", None, 15),
    (16, "אגרות וזכרונות בעניין שמות", "ר' אפרים פישל", "X", "A",
     "קובץ מכתבים; אינו רשימה ואינו ספר שאלות ותשובות.", 16),
    (17, "פנקס חברה קדישא", "חברה קדישא", "R", "",
     "פנקס של חברה קדישא, מקומו אינו ידוע.", 17),
    (18, "שו\"ת פרי הארץ החדש", "ר' רפאל מיוחס", "S", "S",
     "שאלות ותשובות מחכמי ירושלים.", 18),
]

PLACES = ["פראג", "ורמייזא", "קראקא", "לבוב", "וילנא", "פאס", "מכנאס", "תוניס", "בגדאד", "חלב",
          "שאלוניקי", "איזמיר", "ליוורנו", "ג'רבה", "ברודי", "פרנקפורט", "אמשטרדם", "ירושלים"]

# Passage templates. {n} is a spelling, {m} another spelling of the same family, {p} a place.
TEMPLATES = [
    "בגט שנכתב בקהילת {p} נכתב {n} המכונה {m}, ולא חששו לשינוי הכתיב.",
    "מי ששמו {n} וקורין לו {m}, כותבין {n} דמתקרי {m}.",
    "שאלה: {who} ששמו בפי הכל {m} ובשטר כתובתו {n}, איך יכתבו בגט? תשובה: יכתבו שניהם.",
    "ראיתי בפנקס קהל {p} שכתבו {n} בלי שום כינוי, ונראה שכך היה מנהגם.",
    "השם {n} נהוג בקהילות {p}, ויש שכותבין {m}.",
    "כתב הרב: אין לחוש אם כתב {m} במקום {n}, שהכל יודעים שהוא שם אחד.",
    "נשאלתי על {who} מ{p} ששמו {n} ונקרא {m}; השבתי שיכתבו כמו שנקרא בפי רוב העולם.",
    "בספרי הקהל נמצא {n} ואחריו {m}, והסופר לא הקפיד על הכתיב.",
    "{n} - כן הוא בכתב יד ישן; ובדפוס {p} נדפס {m}.",
    "וכן שמעתי מזקני {p} שהיו קורין {m} למי ששמו {n} בעריסה.",
    "מעשה בסופר שכתב {m} במקום {n}, ופסלו את הגט עד שחזרו וכתבוהו כהלכה.",
    "הכינוי {m} הוא לשון חיבה של {n}, ואין בו שינוי השם.",
]

POINTED_TEMPLATES = [
    "כָּתוּב בַּפִּנְקָס: {pn}, וְהוּא הַנִּקְרָא {m} בְּפִי אַנְשֵׁי {p}.",
    "וּבַגֵּט הַיָּשָׁן נִקּוּד הַשֵּׁם {pn} כְּדֵי שֶׁלֹּא יִטְעוּ בִּקְרִיאָתוֹ.",
    "השם {pn} נכתב בניקוד מלא, כי רבים קוראים אותו {m}.",
]

PLACES_IN_BOOK = ["סימן", "סעיף", "אות", "דף", "עמ'", "חלק ב סימן", "תשובה"]


def hebrew_number(n):
    ones = ["", "א", "ב", "ג", "ד", "ה", "ו", "ז", "ח", "ט"]
    tens = ["", "י", "כ", "ל", "מ", "נ", "ס", "ע", "פ", "צ"]
    hundreds = ["", "ק", "ר", "ש", "ת"]
    s = hundreds[n // 100] + tens[(n % 100) // 10] + ones[n % 10]
    s = s.replace("יה", "טו").replace("יו", "טז")
    return s


def quote(value):
    if value is None:
        return "NULL"
    return "'" + value.replace("'", "''") + "'"


def main():
    rnd = random.Random(1255)
    out = []
    out.append("-- Sample data of the Velmora database; written by generate.py, read by the build.")
    out.append("-- Names, books and passages are invented for this project.")
    out.append("BEGIN;")

    # Names in rowid order: the family members come back in this order.
    rows = []
    for type_, families in (("M", MEN), ("F", WOMEN)):
        for num, _, spellings in families:
            for spelling, key in spellings:
                if key is None:
                    continue
                rows.append((spelling, type_, num, key))
    out.append("INSERT INTO Name (Name, Type, Family_Num, Name_E) VALUES")
    out.append(",\n".join("  (%s, %s, %s, %s)" % tuple(map(quote, r)) for r in rows) + ";")

    fam = []
    for type_, families in (("M", MEN), ("F", WOMEN)):
        for num, desc, _ in families:
            if desc is not None:
                fam.append((type_, num, desc))
    out.append("INSERT INTO Family (Type, Family_Num, Description) VALUES")
    out.append(",\n".join("  (%s, %s, %s)" % tuple(map(quote, r)) for r in fam) + ";")

    out.append("INSERT INTO Book (Num, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter) VALUES")
    out.append(",\n".join("  (%d, %s, %s, %s, %s, %s, %d)" % (b[0], quote(b[1]), quote(b[2]), quote(b[3]),
                                                          quote(b[4]), quote(b[5]), b[6]) for b in BOOKS) + ";")

    cards = []      # (Num, Book_Num, Point_To_Place, File_Name, Text)
    links = []      # (Name, Type, Card_Num)
    texts = {}      # file name -> (eol, text)
    num = 1000
    all_families = [("M", f) for f in MEN] + [("F", f) for f in WOMEN]
    for round_ in range(6):
        for type_, (fnum, _, spellings) in all_families:
            usable = [s for s, k in spellings if k is not None]
            if round_ >= 4 and rnd.random() < 0.5:
                continue
            num += rnd.randint(1, 3)
            book = rnd.choice(BOOKS)
            n = rnd.choice(usable)
            others = [s for s in usable if s != n] or [n]
            m = rnd.choice(others)
            p = rnd.choice(PLACES)
            if n in POINTED and rnd.random() < 0.25:
                text = rnd.choice(POINTED_TEMPLATES).format(pn=POINTED[n], m=m, p=p)
            else:
                who = "איש" if type_ == "M" else "אשה"
                text = rnd.choice(TEMPLATES).format(n=n, m=m, p=p, who=who)
            place = "%s %s" % (rnd.choice(PLACES_IN_BOOK), hebrew_number(rnd.randint(1, 180)))
            cards.append([num, book[0], place, None, text])
            links.append((n, type_, num))
            if m != n:
                links.append((m, type_, num))

    # The demonstration's family gets a rich set of its own.
    demo = [
        (2, "סימן ה", "avraham1.txt", "אברהם ואברם שם אחד הם, וכותבין אברהם, שכך נקרא אחר שנתוסף לו הה\"א."),
        (1, "אות א", "avraham2.txt", "אַבְרָהָם - כן נכתב בכל הגיטין; ומי שנקרא אברם לבד, כותבין אברם."),
        (4, "חלק ד סימן יב", None, "שאלה: אברמל בן יצחק, שבשטרותיו חתום אברהם, מה יכתבו? תשובה: אברהם המכונה אברמל."),
        (5, "", None, "אברם הנזכר בפנקס {p} הוא אברהם, ולא חיישינן.".format(p="מכנאס")),
        (6, "סימן לא", "", "אברמקה לשון חיבה הוא, וכותבין אברהם דמתקרי אברמקה."),
        (3, "אות א", "lost_page.txt", "בקהילות המערב נהגו לכתוב אברהם בלבד, ולא אברם."),
        (11, "סעיף ג", "avraham3.txt", "כותבין אברהם דמתקרי אברמצי,\r\nואם נקרא אברם בלבד, כותבין אברם."),
        (12, "סימן קכ", None, "אברהם\tאברם\tאברמל: שלושתם שם אחד."),
    ]
    demo_links = [
        ["אברהם", "אברם"], ["אברהם", "אברם"], ["אברמל", "אברהם"], ["אברם"], ["אברמקה", "אברהם"],
        ["אברהם", "אברם"], ["אברהם", "אברמצי", "אברם"], ["אברהם", "אברם", "אברמל"],
    ]
    special = {}
    for (book, place, fname, text), names in zip(demo, demo_links):
        num += 1
        cards.append([num, book, place, fname, text])
        for n in names:
            links.append((n, "M", num))
        special.setdefault("demo", []).append(num)

    # Cards linked to a name of the other type with the same spelling, and to the
    # spelling that belongs to two families.
    num += 1
    cards.append([num, 13, "אות ש", None, "שמחה שם אשה הוא במערב, ונקראת גם שמחלה בפי הנשים."])
    links += [("שמחה", "F", num), ("שמחלה", "F", num)]
    num += 1
    cards.append([num, 9, "דף כג", "hirsh.txt", "הירש כינוי הוא לצבי ולנפתלי, ולכן כותבין צבי הירש או נפתלי הירץ."])
    links += [("הירש", "M", num), ("צבי", "M", num), ("נפתלי", "M", num), ("הירץ", "M", num)]
    num += 1
    cards.append([num, 8, "סימן מה", "makhluf.txt", "מכלוף ומאכלוף שם אחד הם, ונהגו בו בקהילות המערב."])
    links += [("מכלוף", "M", num), ("מאכלוף", "M", num)]
    num += 1
    cards.append([num, 16, "מכתב ז", None, "ויעקב המכונה ז'אק כתב אלי ששמו בכתובה יעקב."])
    links += [("ז'אק", "M", num), ("יעקב", "M", num)]
    num += 1
    cards.append([num, 17, "", None, "זלדה בת שרה, נפטרה בשנה ההיא; ויש שכתבו זעלדא."])
    links += [("זלדה", "F", num), ("זעלדא", "F", num), ("שרה", "F", num)]

    # Full texts: some cards of the rounds get one too.
    for c in cards:
        if c[3] is None and rnd.random() < 0.06:
            c[3] = "t%d.txt" % c[0]
    for c in cards:
        if c[3] and c[3] != "lost_page.txt":
            texts[c[3]] = full_text(rnd, c)

    out.append("INSERT INTO Card (Num, Book_Num, Point_To_Place, File_Name, Text) VALUES")
    out.append(",\n".join("  (%d, %d, %s, %s, %s)" % (c[0], c[1], quote(c[2]), quote(c[3]), quote(c[4]))
                          for c in cards) + ";")
    seen = set()
    uniq = []
    for l in links:
        if l not in seen:
            seen.add(l)
            uniq.append(l)
    out.append("INSERT INTO NameCard (Name, Type, Card_Num) VALUES")
    out.append(",\n".join("  (%s, %s, %d)" % (quote(l[0]), quote(l[1]), l[2]) for l in uniq) + ";")
    out.append("COMMIT;")
    with open(os.path.join(HERE, "data.sql"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")

    tdir = os.path.join(HERE, "texts")
    for old in os.listdir(tdir):
        if old.endswith(".txt"):
            os.remove(os.path.join(tdir, old))
    manifest = ["# file\tline end (crlf or cr): the build writes each file in Windows-1255 with these line ends"]
    for i, name in enumerate(sorted(texts)):
        eol = "cr" if i % 3 == 1 else "crlf"
        with open(os.path.join(tdir, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(texts[name])
        manifest.append("%s\t%s" % (name, eol))
    with open(os.path.join(tdir, "manifest.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(manifest) + "\n")
    print("%d names, %d families, %d books, %d cards, %d links, %d full texts"
          % (len(rows), len(fam), len(BOOKS), len(cards), len(uniq), len(texts)))


def full_text(rnd, card):
    """A passage in its context: heading, paragraphs, blank lines, a line of blanks, tabs."""
    book = next(b for b in BOOKS if b[0] == card[1])
    lines = [book[1], (card[2] or "").strip(), ""]
    body = card[4].replace("\r\n", " ").replace("\t", " ")
    lines.append("\t" + body)
    lines.append("")
    for _ in range(rnd.randint(1, 3)):
        t = rnd.choice(TEMPLATES).format(n=rnd.choice(["ראובן", "לוי", "גד"]), m="שמעון", p=rnd.choice(PLACES),
                                         who="איש")
        lines.append(t)
    lines.append("   ")
    lines.append("\tהערה:\tעיין עוד בסימן הבא.")
    lines.append("")
    lines.append("")
    lines.append("סוף דבר.")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    main()
