/*
 * Loads objects.xml into the database. Each object element becomes an ObjectData keyed by
 * editorID, and the player element becomes a PlayerData. The parsed libxml document is kept until
 * the next clear. Child elements are dispatched by name into renderer data, shape tables, sound
 * tables and logic data, each appended in document order. FindObjectDataOrNull returns null for an
 * unknown editorID, while FindObjectData crashes instead.
 */
#include "game/objects/object_database.h"

#include "core/crash.h"

#include <libxml/parser.h>

#include <cstring>

namespace game::ingame::objects {

namespace {

using core::XmlNodeRef;

void AddRendererData(ObjectData& data, const XmlNodeRef& element) {
    // When MakeRendererData returns null for the renderer name, the element is dropped here.
    std::unique_ptr<ObjectRenderer> renderer = MakeRendererData(element.GetStringAttribute("name"));
    if (renderer != nullptr) {
        ReadRendererData(*renderer, element);
        data.rendererData.push_back(std::move(renderer));
    }
}

void AddLogicData(ObjectData& data, const XmlNodeRef& element, std::unique_ptr<ObjectLogicData> logic) {
    if (logic != nullptr) {
        logic->Read(element);
        data.logicData.push_back(std::move(logic));
    }
}

std::unique_ptr<ObjectData> ReadObject(const XmlNodeRef& element) {
    auto data = std::make_unique<ObjectData>();
    data->Read(element);
    // Children are read in document order, which FindRendererData's first-match lookup relies on;
    // other element names are ignored.
    for (XmlNodeRef child = element.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("renderer")) {
            AddRendererData(*data, child);
        } else if (child.IsElement("objdata")) {
            data->shapeTables.push_back(ReadObjectShapeTable(child));
        } else if (child.IsElement("snddata")) {
            data->soundTables.push_back(ReadObjectSoundTable(child));
        } else if (child.IsElement("logic")) {
            AddLogicData(*data, child, MakeObjectLogicData(child.GetStringAttribute("name")));
        }
    }
    return data;
}

// The player takes only its sprite renderers, its player logic and its sounds.
std::unique_ptr<PlayerData> ReadPlayer(const XmlNodeRef& element) {
    auto data = std::make_unique<PlayerData>();
    data->Read(element);
    for (XmlNodeRef child = element.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("renderer")) {
            // Only animatedSprite renderers are kept. The player logic is built directly as a
            // PlayerLogicData rather than through MakeObjectLogicData.
            if (std::strcmp(child.GetStringAttribute("name"), "animatedSprite") == 0) {
                AddRendererData(*data, child);
            }
        } else if (child.IsElement("logic")) {
            if (std::strcmp(child.GetStringAttribute("name"), "player") == 0) {
                AddLogicData(*data, child, std::make_unique<PlayerLogicData>());
            }
        } else if (child.IsElement("snddata")) {
            data->soundTables.push_back(ReadObjectSoundTable(child));
        }
    }
    return data;
}

} // namespace

ObjectDatabase::~ObjectDatabase() {
    ClearObjectDatabase(*this);
}

void LoadObjectsXml(ObjectDatabase& database, const char* fileName) {
    const xmlDocPtr document = xmlReadFile(fileName, nullptr, 0);
    if (document == nullptr) {
        core::debug::Crash("can't load file: objects.xml");
    }
    LoadObjectsDocument(database, document);
}

bool LoadObjectsDocument(ObjectDatabase& database, xmlDocPtr document) {
    // Clearing first frees the previous objects, player and document, even when the new document
    // is null, so that call leaves the database empty.
    ClearObjectDatabase(database);
    if (document == nullptr) {
        return false;
    }
    // The database takes the document and frees it in ClearObjectDatabase.
    database.document = document;
    const XmlNodeRef root(xmlDocGetRootElement(document));
    for (XmlNodeRef child = root.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("player")) {
            // If there are several player elements, the last one read replaces the others.
            database.player = ReadPlayer(child);
        } else if (child.IsElement("object")) {
            std::unique_ptr<ObjectData> data = ReadObject(child);
            const std::int32_t editorID = data->editorID;
            // A repeated editorID replaces and destroys the earlier object data, and an object
            // without editorID is stored under -1.
            database.objects[editorID] = std::move(data);
        }
    }
    return true;
}

ObjectData* FindObjectData(const ObjectDatabase& database, std::int32_t editorID) {
    ObjectData* data = FindObjectDataOrNull(database, editorID);
    if (data == nullptr) {
        core::debug::Crash("no xml-data for object %d found in objects.xml", editorID);
    }
    return data;
}

ObjectData* FindObjectDataOrNull(const ObjectDatabase& database, std::int32_t editorID) {
    const auto found = database.objects.find(editorID);
    return found != database.objects.end() ? found->second.get() : nullptr;
}

void ClearObjectDatabase(ObjectDatabase& database) {
    database.objects.clear();
    database.player.reset();
    if (database.document != nullptr) {
        xmlFreeDoc(database.document);
        // The pointer is nulled after xmlFreeDoc, so a later clear, such as the destructor's, does
        // not free the document twice.
        database.document = nullptr;
    }
}

} // namespace game::ingame::objects
