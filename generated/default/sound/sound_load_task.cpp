// The sound data loading task: reads the sound engine's global settings,
// starts the sound system with them, reads the files of up to five sound
// banks, has the sound system make the banks, lists the engine variables
// and then idles. Each step runs once the reads queued before it are done.
//
//   Life   SoundLoadTask::SoundLoadTask, SoundLoadTask::~SoundLoadTask
//   Steps  BeginSoundLoad, ReadSoundSettings, StartSoundEngine,
//          ReadSoundBanks, CreateSoundBanks, the idle step

#include <cstring>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/sound/front_end_sound.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

using xrt::containers::AppendElement;
using xrt::containers::GuestVector;

constexpr uint32_t kSoundBankFiles = 5;
constexpr uint32_t kSettingsNameLength = 15;
constexpr uint32_t kWholeFileRead = 0x400000;
constexpr uint32_t kStreamedWaveBank = 2;  // FileRequest::Open's mode
constexpr int32_t kInMemoryWaves = -1;

// A sound bank's files in the image's table.
struct SoundBankFileEntry {
  be<int32_t> bank;  // 0 to 7; other values are skipped
  be<uint32_t> stream_waves;
  be<uint32_t> wave_bank_file;
  be<uint32_t> sound_bank_file;
};
XRT_CHECK_SIZE(SoundBankFileEntry, 16);

gp<SoundBankFileEntry> BankFile(GuestContext& c, uint32_t i) {
  return c.Data<SoundBankFileEntry>(sym::SoundBankFiles).at<SoundBankFileEntry>(i * sizeof(SoundBankFileEntry));
}
bool UsableBank(int32_t bank) { return bank >= 0 && bank < int32_t(kSoundBankCount); }

void NextStep(GuestContext& c, gp<SoundLoadTask> task, CodeSymbol step) { task->state_routine = c.Address(step); }

// Queues a whole-file read into the two words and the task that waits for
// it. Without a waiting task the next step follows at once and finds the
// read still pending, as it finds a read that failed.
void QueueRead(GuestContext& c, gp<SoundLoadTask> task, gp<GuestString> name, uint32_t data, uint32_t size) {
  c.Call(sym::FileRequestQueue_Submit, FrontEndServiceHub(c)->file_queue.get(), name, data, size, uint32_t{0},
         uint32_t{0}, kWholeFileRead);
  if (const gp<Task> wait = c.Call<gp<Task>>(sym::FileRequest_New)) LinkAtTail(SequenceOf(task.at<TaskGroup>()), wait);
}

void ReadFile(GuestContext& c, gp<SoundLoadTask> task, uint32_t file, uint32_t data, uint32_t size) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  const gp<GuestString> name = frame.Alloc<GuestString>();
  c.Call(sym::std_string_from_cstring, name, file);
  QueueRead(c, task, name, data, size);
}

}  // namespace

gp<SoundLoadTask> SoundLoadTaskConstructor(GuestContext& c, gp<SoundLoadTask> task) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::SoundLoadTask_vtable);
  task->handle = 0;
  task->settings_data = 0;
  task->settings_size = 0;
  task->ready = 0;
  NextStep(c, task, sym::BeginSoundLoad);
  return task;
}

void BeginSoundLoad(GuestContext& c, gp<SoundLoadTask> task) { NextStep(c, task, sym::ReadSoundSettings); }

void ReadSoundSettings(GuestContext& c, gp<SoundLoadTask> task) {
  {
    StackFrame frame(c.ctx, c.base, sizeof(GuestString));
    const gp<GuestString> name = frame.Alloc<GuestString>();
    MakeEmpty(name);
    AssignChars(c, name, c.Address(sym::SoundSettingsFileName), kSettingsNameLength);
    QueueRead(c, task, name, task.address() + uint32_t(offsetof(SoundLoadTask, settings_data)),
              task.address() + uint32_t(offsetof(SoundLoadTask, settings_size)));
  }
  NextStep(c, task, sym::StartSoundEngine);
}

void StartSoundEngine(GuestContext& c, gp<SoundLoadTask> task) {
  c.Call(sym::StartSoundSystem, task->settings_data.get(), task->settings_size.get());
  NextStep(c, task, sym::ReadSoundBanks);
}

// Without a sound system (it could not be made) there are no bank records
// to fill, and the banks are left unloaded.
void ReadSoundBanks(GuestContext& c, gp<SoundLoadTask> task) {
  if (const gp<SoundSystem> sound = TheSoundSystem(c)) {
    for (uint32_t i = 0; i < kSoundBankFiles; ++i) {
      const gp<SoundBankFileEntry> entry = BankFile(c, i);
      if (!UsableBank(entry->bank)) continue;
      const gp<SoundBankRecord> record = sound.at<SoundBankRecord>(
          offsetof(SoundSystem, banks) + sizeof(SoundBankRecord) * uint32_t(entry->bank.get()));
      ReadFile(c, task, entry->sound_bank_file, record.address() + uint32_t(offsetof(SoundBankRecord, sound_data)),
               record.address() + uint32_t(offsetof(SoundBankRecord, sound_data_size)));
      if (entry->stream_waves) {
        // A file that cannot be opened keeps -1 and the bank stays unloaded.
        StackFrame frame(c.ctx, c.base, sizeof(GuestString));
        const gp<GuestString> name = frame.Alloc<GuestString>();
        c.Call(sym::std_string_from_cstring, name, entry->wave_bank_file.get());
        record->wave_file = c.Call<int32_t>(sym::FileRequest_Open, name, kStreamedWaveBank);
      } else {
        record->wave_file = kInMemoryWaves;
        ReadFile(c, task, entry->wave_bank_file, record.address() + uint32_t(offsetof(SoundBankRecord, wave_data)),
                 record.address() + uint32_t(offsetof(SoundBankRecord, wave_data_size)));
      }
    }
  }
  NextStep(c, task, sym::CreateSoundBanks);
}

void CreateSoundBanks(GuestContext& c, gp<SoundLoadTask> task) {
  if (const gp<SoundSystem> sound = TheSoundSystem(c)) {
    for (uint32_t i = 0; i < kSoundBankFiles; ++i) {
      const int32_t bank = BankFile(c, i)->bank;
      if (!UsableBank(bank)) continue;
      c.Call<uint32_t>(sym::SoundSystem_CreateBank,
                       sound.address() + uint32_t(offsetof(SoundSystem, banks)) + sizeof(SoundBankRecord) * uint32_t(bank));
    }
    // The variables start at the neutral level; the vectors own the names.
    be<float> level;
    level = NeutralSoundLevel(c);
    for (gp<be<uint32_t>> name = c.Data<be<uint32_t>>(sym::SoundVariableNames); name->get() != 0;
         name = gp<be<uint32_t>>(name.address() + 4)) {
      StackFrame frame(c.ctx, c.base, sizeof(GuestString));
      const gp<GuestString> text = frame.Alloc<GuestString>();
      c.Call(sym::std_string_from_cstring, text, name->get());
      if (!AppendElement(c, kImageHeap, sound.at<GuestVector>(offsetof(SoundSystem, category_names)),
                         {reinterpret_cast<const uint8_t*>(text.get()), sizeof(GuestString)})) {
        ReleaseString(c, text);
        continue;
      }
      AppendElement(c, kImageHeap, sound.at<GuestVector>(offsetof(SoundSystem, category_volumes)),
                    {reinterpret_cast<const uint8_t*>(&level), sizeof(level)});
    }
  }
  task->ready = 1;
  NextStep(c, task, sym::SoundLoadTask_Idle);
}

void SoundLoadIdle(GuestContext&, gp<SoundLoadTask>) {}

void SoundLoadTaskDestructor(GuestContext& c, gp<SoundLoadTask> task) {
  task->group.task.vtable = c.Address(sym::SoundLoadTask_vtable);
  if (task->handle) {
    c.Import("CloseHandle", task->handle.get());
    task->handle = 0;
  }
  if (task->settings_data) {
    GuestDeleteArray(c, task->settings_data);
    task->settings_data = 0;
  }
  c.Call(sym::SoundSystem_Stop);
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::SoundLoadTask_SoundLoadTask, SoundLoadTaskConstructor);
XRT_GUEST_ROUTINE(sym::BeginSoundLoad, BeginSoundLoad);
XRT_GUEST_ROUTINE(sym::ReadSoundSettings, ReadSoundSettings);
XRT_GUEST_ROUTINE(sym::StartSoundEngine, StartSoundEngine);
XRT_GUEST_ROUTINE(sym::ReadSoundBanks, ReadSoundBanks);
XRT_GUEST_ROUTINE(sym::CreateSoundBanks, CreateSoundBanks);
XRT_GUEST_ROUTINE(sym::SoundLoadTask_Idle, SoundLoadIdle);
XRT_GUEST_ROUTINE(sym::SoundLoadTask_Destructor, SoundLoadTaskDestructor);
XRT_GUEST_ROUTINE(sym::SoundLoadTask_DeletingDestructor, DeleteWithBody<SoundLoadTaskDestructor>);

constexpr auto kSoundLoadTaskTable = TaskGroupTable(sym::SoundLoadTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::SoundLoadTask_vtable, FillRoutineTable<kSoundLoadTaskTable>);

}  // namespace orvane::main_image
