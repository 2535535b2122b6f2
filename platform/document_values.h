#pragma once

#include "document_client.h"

#include <QJsonObject>
#include <QVariant>

// The typed values of the document REST protocol, one JSON object per value:
// {"stringValue": ...}, {"integerValue": "<decimal>"}, {"doubleValue": ...},
// {"booleanValue": ...}, {"timestampValue": "<RFC 3339, UTC>"},
// {"geoPointValue": {"latitude", "longitude"}}, {"mapValue": {"fields": {...}}},
// {"arrayValue": {"values": [...]}}, {"nullValue": null}; also {"bytesValue": base64}
// (QByteArray) and, read only, {"referenceValue": path} (as its text).
//
// encode throws DocumentError "invalid-argument" for a value of a kind the store
// cannot hold; decode throws DocumentError "data-loss" for a value it cannot read.
QJsonObject encodeDocumentValue(const QVariant &value);
QVariant decodeDocumentValue(const QJsonObject &value);

// The "fields" object of a document and back.
QJsonObject encodeDocumentFields(const DocumentData &data);
DocumentData decodeDocumentFields(const QJsonObject &fields);
