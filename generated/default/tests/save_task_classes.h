/*
 * Prepares guest memory in a constructor, so that a deriving fixture can construct and run save
 * tasks without further setup of their classes. It layers over a fixture passed as template
 * parameter, which lets the same setup serve both a fake content store and scripted content tasks.
 * The labels double as expected values: tests compare them literally, as in "wait ListWait", so
 * renaming one means changing those expectations.
 */
#pragma once
// The save tasks' classes as the image holds them, for fixtures that run
// the save tasks: their virtual tables, the package names of each class
// ("SAVEDATA01" ".SAV", display "Saves") and every message key, each
// holding a short label that names it.

#include <cstring>
#include <string>
#include <utility>

#include "generated/default/save/save_tasks.h"

namespace orvane::main_image {

// Fixture must offer Addr, SeedTable, Poke and base; they are reached through this-> because the
// base class depends on the template parameter. Fixture's constructor has finished before this one
// writes to the image.
template <typename Fixture>
class SaveTaskClasses : public Fixture {
 protected:
  SaveTaskClasses() {
    const uint32_t group[] = {this->Addr(sym::TaskGroup_Update), this->Addr(sym::TaskGroup_Draw)};
    const auto seed = [this, &group](DataSymbol table, CodeSymbol destructor, CodeSymbol step) {
      // Slot order matters: tests delete a task through the first word of its table, and the last
      // slot holds the step that differs between classes.
      this->SeedTable(table, {this->Addr(destructor), group[0], group[1], this->Addr(step)});
    };
    seed(sym::SaveDeleteTask_vtable, sym::SaveDeleteTask_DeletingDestructor, sym::StateMachineTask_Update);
    seed(sym::SaveListLoadTask_vtable, sym::SaveListLoadTask_DeletingDestructor, sym::SaveListLoadTask_Step);
    seed(sym::SaveEntryWriteTask_vtable, sym::SaveEntryWriteTask_DeletingDestructor, sym::StateMachineTask_Update);
    seed(sym::SaveReadTask_vtable, sym::SaveReadTask_DeletingDestructor, sym::SaveReadTask_Step);
    const DataSymbol names[][3] = {
        {sym::SaveDeleteTask_FileNameHead, sym::SaveDeleteTask_FileNameTail, sym::SaveDeleteTask_DisplayName},
        {sym::SaveListLoadTask_FileNameHead, sym::SaveListLoadTask_FileNameTail, sym::SaveListLoadTask_DisplayName},
        {sym::SaveReadTask_FileNameHead, sym::SaveReadTask_FileNameTail, sym::SaveReadTask_DisplayName},
        {sym::SaveEntryWriteTask_FileNameHead, sym::SaveEntryWriteTask_FileNameTail,
         sym::SaveEntryWriteTask_DisplayName},
    };
    for (const auto& [head, tail, display] : names) {
      Text(head, "SAVEDATA01");
      Text(tail, ".SAV");
      const std::u16string text = u"Saves";
      for (size_t i = 0; i < text.size(); ++i) {
        // The name is UTF-16, two bytes a unit, so the final "s" lands at offset 8.
        this->template Poke<uint16_t>(this->Addr(display) + 2 * uint32_t(i), text[i]);
      }
    }
    Text(sym::SaveListLoadTask_WaitKey, "ListWait");
    Text(sym::SaveReadTask_ReadErrorKey, "ReadError");
    const std::pair<DataSymbol, const char*> entry_texts[] = {
        {sym::SaveEntryWriteTask_OverwriteKey, "Overwrite"}, {sym::SaveEntryWriteTask_OtherVersionKey, "OtherVersion"},
        {sym::SaveEntryWriteTask_DamagedKey, "EntryDamaged"}, {sym::SaveEntryWriteTask_DeviceKey, "Device"},
        {sym::SaveEntryWriteTask_DeviceWithoutProfileKey, "Device2"},
        {sym::SaveEntryWriteTask_SavingKey, "EntrySaving"},
        {sym::SaveEntryWriteTask_SavedKey, "Saved"}, {sym::SaveEntryWriteTask_FailedKey, "Failed"},
        {sym::SaveEntryWriteTask_NoRoomKey, "NoRoom"},
    };
    for (const auto& [symbol, text] : entry_texts) Text(symbol, text);
    Text(sym::SaveReadTask_UnpackErrorKey, "UnpackError");
  }

 private:
  // Copies the bytes and their terminating zero straight into guest memory; single bytes need no
  // Poke for byte order. The text must fit the room the symbol has in the image.
  void Text(DataSymbol symbol, const char* text) {
    std::strcpy(reinterpret_cast<char*>(this->base() + this->Addr(symbol)), text);
  }
};

}  // namespace orvane::main_image
