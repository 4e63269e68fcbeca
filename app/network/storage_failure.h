#pragma once

#include <QString>
#include <exception>

// A write of the local store that failed for want of space or of a writable
// folder, whichever layer reported it (the file system or the database
// engine, whose own texts are English and never shown).
namespace velaro::app {

bool isStorageFull(const std::exception_ptr& failure);

// What the person is told instead, with what it means for their messages.
QString storageFullText();
// Its key in the translation tables.
QString storageFullKey();

}  // namespace velaro::app
