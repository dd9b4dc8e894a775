#pragma once
// "objects.xml": every kind of object a level file can place, and the player's craft. Each level
// builds its own database when it is constructed (LoadObjectsXml) and clears it when it is
// destroyed (ClearObjectDatabase); the level's objects point into it, so nothing may outlive it.
//
//   <objects>
//     <player ...> renderer "animatedSprite", logic "player", snddata </player>
//     <object editorID="4" name="Coin" ...> renderer, objdata, snddata, logic </object>
//     ...
//   </objects>
//
// Unknown element names, renderer names and logic names are ignored.

#include "game/objects/object_data.h"

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <memory>

namespace game::ingame::objects {

struct ObjectDatabase {
    ObjectDatabase() = default;
    ~ObjectDatabase();
    ObjectDatabase(const ObjectDatabase&) = delete;
    ObjectDatabase& operator=(const ObjectDatabase&) = delete;

    // The parsed file, kept until the database is cleared.
    xmlDocPtr document = nullptr;
    // By editorID; a later element with the same editorID replaces an earlier one.
    std::map<std::int32_t, std::unique_ptr<ObjectData>> objects;
    // The player element (a later one replaces an earlier one); null without one.
    std::unique_ptr<PlayerData> player;
};

// Parses the file (through the XML input hook when it is installed) and reads it. A file that
// cannot be parsed is fatal ("can't load file: objects.xml"); a document without a root element
// loads nothing.
void LoadObjectsXml(ObjectDatabase& database, const char* fileName = "objects.xml");
// Reads a parsed document into the database, which keeps and frees it; earlier contents are
// cleared first. False for a null document.
bool LoadObjectsDocument(ObjectDatabase& database, xmlDocPtr document);

// The object data of this editorID; a missing one is fatal ("no xml-data for object %d found in
// objects.xml"). For callers that know the object exists.
ObjectData* FindObjectData(const ObjectDatabase& database, std::int32_t editorID);
// The object data of this editorID, or null: for callers that probe.
ObjectData* FindObjectDataOrNull(const ObjectDatabase& database, std::int32_t editorID);

// Frees the document and every object data and the player data.
void ClearObjectDatabase(ObjectDatabase& database);

} // namespace game::ingame::objects
