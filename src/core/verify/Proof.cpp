/*
 * Turns a proof and its events to and from JSON, and builds a fresh commitment. commitTo fills in
 * the texts, hex secret, commit and card, and leaves entropy and events for later. toJson writes
 * each event through eventObject. fromJson and eventFromJson read them back through hasExactly,
 * wholeNumber and readEvent, which refuse any object whose keys or value types differ from what
 * eventObject writes.
 */
#include "core/verify/Proof.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace {

// Writes only the keys of the event's type, so readEvent's exact key test accepts what is written
// here; ids and draw numbers go out as doubles because JSON numbers are doubles.
QJsonObject eventObject(const ProofEvent& e) {
    QJsonObject o;
    switch (e.type) {
    case ProofEvent::Type::Draw:
        o.insert(QStringLiteral("type"), QStringLiteral("draw"));
        o.insert(QStringLiteral("n"), double(e.n));
        o.insert(QStringLiteral("prize"), double(e.prizeId));
        o.insert(QStringLiteral("count"), e.count);
        o.insert(QStringLiteral("winners"), QJsonArray::fromStringList(e.winners));
        break;
    case ProofEvent::Type::Void:
        o.insert(QStringLiteral("type"), QStringLiteral("void"));
        o.insert(QStringLiteral("title"), e.title);
        o.insert(QStringLiteral("prize"), double(e.prizeId));
        break;
    case ProofEvent::Type::Prize:
        o.insert(QStringLiteral("type"), QStringLiteral("prize"));
        // A prize event carries either the deleted id or the new line, matching the two shapes
        // readEvent accepts.
        if (e.deleted)
            o.insert(QStringLiteral("deleted"), double(e.prizeId));
        else
            o.insert(QStringLiteral("line"), QString::fromUtf8(e.line));
        break;
    }
    return o;
}

// Equal sizes plus every listed key present leave no room for an extra key, as long as the list
// itself has no repeats.
bool hasExactly(const QJsonObject& o, const QStringList& keys) {
    if (o.size() != keys.size())
        return false;
    for (const QString& k : keys)
        if (!o.contains(k))
            return false;
    return true;
}

// A JSON number that is a whole number the draw can count with.
bool wholeNumber(const QJsonValue& v, qint64* out) {
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The floor test rejects fractions and NaN, since NaN equals nothing. The sign test rejects
    // negatives. The bound 2^53 − 1 rejects infinity and any value past which a double stops
    // holding every whole number; e.g. 3.0 gives 3, while 2.5 and -1 give false.
    if (d != std::floor(d) || d < 0 || d > 9007199254740991.0)
        return false;
    *out = qint64(d);
    return true;
}

bool readEvent(const QJsonValue& value, ProofEvent* e, QString* error) {
    const QJsonObject o = value.toObject();
    const QString type = o.value(QStringLiteral("type")).toString();
    // A non-object becomes an empty object with an empty type, so it falls through to the last
    // branch and fails.
    bool ok = value.isObject();
    if (ok && type == QStringLiteral("draw")) {
        qint64 count = 0;
        ok = hasExactly(o, {QStringLiteral("type"), QStringLiteral("n"), QStringLiteral("prize"),
                            QStringLiteral("count"), QStringLiteral("winners")}) &&
             wholeNumber(o.value(QStringLiteral("n")), &e->n) &&
             wholeNumber(o.value(QStringLiteral("prize")), &e->prizeId) &&
             wholeNumber(o.value(QStringLiteral("count")), &count) && count <= 1000000000 &&
             o.value(QStringLiteral("winners")).isArray();
        e->type = ProofEvent::Type::Draw;
        e->count = int(count);
        // Once ok is false it stays false for the rest of the loop.
        for (const QJsonValue& w : o.value(QStringLiteral("winners")).toArray()) {
            ok = ok && w.isString();
            e->winners << w.toString();
        }
    } else if (ok && type == QStringLiteral("void")) {
        ok = hasExactly(
                 o, {QStringLiteral("type"), QStringLiteral("title"), QStringLiteral("prize")}) &&
             o.value(QStringLiteral("title")).isString() &&
             wholeNumber(o.value(QStringLiteral("prize")), &e->prizeId);
        e->type = ProofEvent::Type::Void;
        e->title = o.value(QStringLiteral("title")).toString();
    } else if (ok && type == QStringLiteral("prize")) {
        e->type = ProofEvent::Type::Prize;
        // Whether deleted is present decides which of the two prize shapes must match exactly.
        if (o.contains(QStringLiteral("deleted"))) {
            e->deleted = true;
            ok = hasExactly(o, {QStringLiteral("type"), QStringLiteral("deleted")}) &&
                 wholeNumber(o.value(QStringLiteral("deleted")), &e->prizeId);
        } else {
            ok = hasExactly(o, {QStringLiteral("type"), QStringLiteral("line")}) &&
                 o.value(QStringLiteral("line")).isString();
            e->line = o.value(QStringLiteral("line")).toString().toUtf8();
        }
    } else {
        ok = false;
    }
    // The offending object is printed compactly so the message stays on one line.
    if (!ok)
        *error = QStringLiteral("an event is not a draw, void or prize object with exactly its "
                                "keys: %1")
                     .arg(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    return ok;
}

} // namespace

Proof Proof::commitTo(const QByteArray& rosterText, const QByteArray& prizeText,
                      const QByteArray& secret) {
    Proof p;
    p.roster = rosterText;
    p.prizes = prizeText;
    // toHex writes lowercase digits, the only form the checker's isLowerHex accepts.
    p.secretHex = secret.toHex();
    p.commit = VerifyScheme::commitOf(secret);
    // The card ties the SHA-256 of both texts to the commit; ProofChecker::check recomputes it
    // from the same three values.
    p.card = VerifyScheme::card(VerifyScheme::sha256Hex(rosterText),
                                VerifyScheme::sha256Hex(prizeText), p.commit);
    return p;
}

QByteArray Proof::eventJson(const ProofEvent& event) {
    return QJsonDocument(eventObject(event)).toJson(QJsonDocument::Compact);
}

std::optional<ProofEvent> Proof::eventFromJson(const QByteArray& json, QString* error) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    ProofEvent e;
    // Anything but a JSON object is passed on as an undefined value, so readEvent reports it with
    // its usual message.
    if (!readEvent(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(), &e, error))
        return std::nullopt;
    return e;
}

QByteArray Proof::toJson() const {
    QJsonArray list;
    for (const ProofEvent& e : events)
        list.append(eventObject(e));
    QJsonObject o;
    o.insert(QStringLiteral("version"), 1);
    o.insert(QStringLiteral("roster"), QString::fromUtf8(roster));
    o.insert(QStringLiteral("prizes"), QString::fromUtf8(prizes));
    o.insert(QStringLiteral("secret"), QString::fromLatin1(secretHex));
    o.insert(QStringLiteral("entropy"), entropy);
    o.insert(QStringLiteral("card"), QString::fromLatin1(card));
    o.insert(QStringLiteral("commit"), QString::fromLatin1(commit));
    o.insert(QStringLiteral("events"), list);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<Proof> Proof::fromJson(const QByteArray& json, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parse.errorString());
        return std::nullopt;
    }
    const QJsonObject o = doc.object();
    const QStringList keys = {QStringLiteral("version"), QStringLiteral("roster"),
                              QStringLiteral("prizes"),  QStringLiteral("secret"),
                              QStringLiteral("entropy"), QStringLiteral("card"),
                              QStringLiteral("commit"),  QStringLiteral("events")};
    // Extra or missing top-level keys fail before any value is read.
    if (!hasExactly(o, keys)) {
        *error = QStringLiteral("the object must have exactly the keys %1")
                     .arg(keys.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (o.value(QStringLiteral("version")) != QJsonValue(1)) {
        *error = QStringLiteral("version is not 1");
        return std::nullopt;
    }
    // mid(1, 6) selects the six text keys from roster to commit, skipping version and events.
    for (const QString& k : keys.mid(1, 6)) {
        if (!o.value(k).isString()) {
            *error = QStringLiteral("%1 is not a text").arg(k);
            return std::nullopt;
        }
    }
    if (!o.value(QStringLiteral("events")).isArray()) {
        *error = QStringLiteral("events is not an array");
        return std::nullopt;
    }
    Proof p;
    p.roster = o.value(QStringLiteral("roster")).toString().toUtf8();
    p.prizes = o.value(QStringLiteral("prizes")).toString().toUtf8();
    // Stored as bytes with no hex check here; the checker judges the secret's form.
    p.secretHex = o.value(QStringLiteral("secret")).toString().toUtf8();
    p.entropy = o.value(QStringLiteral("entropy")).toString();
    p.card = o.value(QStringLiteral("card")).toString().toUtf8();
    p.commit = o.value(QStringLiteral("commit")).toString().toUtf8();
    for (const QJsonValue& v : o.value(QStringLiteral("events")).toArray()) {
        ProofEvent e;
        // One malformed event rejects the whole file, with readEvent's reason.
        if (!readEvent(v, &e, error))
            return std::nullopt;
        p.events << e;
    }
    return p;
}
