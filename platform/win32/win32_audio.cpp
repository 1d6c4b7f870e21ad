// win32_audio.cpp -- the wave-out device on winmm, with the caller's callback run on a thread of ours.
//
// The system forbids calling waveOutWrite from its own completion callback (it may deadlock), and
// our callback refills and re-queues. So the system's callback only notes the finished buffer and
// wakes our player thread, which hands the buffer to the caller's callback. That thread runs every
// such call under the device's dispatch lock, which WaveOutReset holds while it stops the device
// and hands back every buffer itself: when the reset returns, no callback is running and none of
// the buffers it held is anywhere but with the caller.
#include <atomic>
#include <cstring>

#include "platform/neutral/handle_list.h"
#include "platform/win32/win32_system.h"

namespace {

// Each of the caller's headers that is prepared stands for one system header here.
constexpr int SlotCount = 8;

struct TSlot {
  WAVEHDR System;
  os::WaveHeader* Header = nullptr;  // nullptr: free
  bool Queued = false;               // written and not yet handed back
  TSlot* NextDone = nullptr;
};

struct TDevice {
  HWAVEOUT Out = nullptr;
  os::WaveOutCallback Callback = nullptr;
  void* Instance = nullptr;
  TSlot Slots[SlotCount];
  // Guards the slots and the list of finished ones. The system's callback takes it too (one of
  // the few calls the system allows there), so no system call is made while it is held.
  CRITICAL_SECTION StateLock;
  TSlot* DoneHead = nullptr;
  TSlot* DoneTail = nullptr;
  // Held around every call of the caller's callback; WaveOutReset takes it for its whole run.
  CRITICAL_SECTION DispatchLock;
  HANDLE Wake = nullptr;  // auto-reset; set for every finished buffer
  HANDLE Player = nullptr;
  std::atomic<bool> Quit{false};
  TDevice* Next = nullptr;
};

// The open devices, so a stale or foreign handle is refused rather than followed.
SRWLOCK gDevicesLock = SRWLOCK_INIT;
platform::THandleList<TDevice> gDevices;

os::WaveOutHandle HandleOf(TDevice* ADevice) { return reinterpret_cast<os::WaveOutHandle>(ADevice); }

TDevice* Find(os::WaveOutHandle AHandle) {
  AcquireSRWLockShared(&gDevicesLock);
  TDevice* found = gDevices.Find(AHandle);
  ReleaseSRWLockShared(&gDevicesLock);
  return found;
}

// With StateLock held.
TSlot* SlotOf(TDevice& ADevice, const os::WaveHeader* AHeader) {
  for (TSlot& slot : ADevice.Slots)
    if (slot.Header == AHeader) return &slot;
  return nullptr;
}

void CALLBACK SystemCallback(HWAVEOUT, UINT AMessage, DWORD_PTR AInstance, DWORD_PTR AParam1, DWORD_PTR) {
  if (AMessage != WOM_DONE || !AInstance || !AParam1) return;
  TDevice& device = *reinterpret_cast<TDevice*>(AInstance);
  TSlot* slot = reinterpret_cast<TSlot*>(reinterpret_cast<WAVEHDR*>(AParam1)->dwUser);
  if (!slot) return;
  EnterCriticalSection(&device.StateLock);
  slot->NextDone = nullptr;
  if (device.DoneTail)
    device.DoneTail->NextDone = slot;
  else
    device.DoneHead = slot;
  device.DoneTail = slot;
  LeaveCriticalSection(&device.StateLock);
  SetEvent(device.Wake);
}

// Hands the oldest finished buffer to the caller's callback; false when none is waiting.
// With DispatchLock held.
bool HandBackOne(TDevice& ADevice) {
  EnterCriticalSection(&ADevice.StateLock);
  TSlot* slot = ADevice.DoneHead;
  os::WaveHeader* header = nullptr;
  if (slot) {
    ADevice.DoneHead = slot->NextDone;
    if (!ADevice.DoneHead) ADevice.DoneTail = nullptr;
    slot->NextDone = nullptr;
    slot->Queued = false;
    header = slot->Header;
    header->Flags = (header->Flags & ~WHDR_INQUEUE) | WHDR_DONE;
  }
  LeaveCriticalSection(&ADevice.StateLock);
  if (!slot) return false;
  if (ADevice.Callback) ADevice.Callback(HandleOf(&ADevice), WOM_DONE, ADevice.Instance, header, 0);
  return true;
}

bool AnyQueued(TDevice& ADevice) {
  EnterCriticalSection(&ADevice.StateLock);
  bool queued = false;
  for (const TSlot& slot : ADevice.Slots) queued = queued || slot.Queued;
  LeaveCriticalSection(&ADevice.StateLock);
  return queued;
}

DWORD WINAPI PlayerThread(void* AParam) {
  TDevice& device = *static_cast<TDevice*>(AParam);
  for (;;) {
    WaitForSingleObject(device.Wake, INFINITE);
    if (device.Quit.load()) return 0;
    EnterCriticalSection(&device.DispatchLock);
    while (HandBackOne(device)) {
    }
    LeaveCriticalSection(&device.DispatchLock);
  }
}

void FreeDevice(TDevice* ADevice) {
  if (ADevice->Player) {
    ADevice->Quit.store(true);
    SetEvent(ADevice->Wake);
    WaitForSingleObject(ADevice->Player, INFINITE);
    CloseHandle(ADevice->Player);
  }
  if (ADevice->Wake) CloseHandle(ADevice->Wake);
  DeleteCriticalSection(&ADevice->DispatchLock);
  DeleteCriticalSection(&ADevice->StateLock);
  delete ADevice;
}

}  // namespace

namespace os {

uint32_t WaveOutOpen(WaveOutHandle* ADevice, const WaveFormat& AFormat, WaveOutCallback ACallback, void* AInstance) {
  if (!ADevice) return MMSYSERR_INVALPARAM;
  WAVEFORMATEX format;
  std::memset(&format, 0, sizeof format);
  format.wFormatTag = AFormat.FormatTag;
  format.nChannels = AFormat.Channels;
  format.nSamplesPerSec = AFormat.SamplesPerSec;
  format.nAvgBytesPerSec = AFormat.AvgBytesPerSec;
  format.nBlockAlign = AFormat.BlockAlign;
  format.wBitsPerSample = AFormat.BitsPerSample;
  format.cbSize = AFormat.ExtraSize;

  TDevice* device = new TDevice;
  InitializeCriticalSection(&device->StateLock);
  InitializeCriticalSection(&device->DispatchLock);
  for (TSlot& slot : device->Slots) std::memset(&slot.System, 0, sizeof slot.System);
  device->Callback = ACallback;
  device->Instance = AInstance;
  device->Wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  device->Player = device->Wake ? CreateThread(nullptr, 0, PlayerThread, device, 0, nullptr) : nullptr;
  if (!device->Player) {
    FreeDevice(device);
    return MMSYSERR_NOMEM;
  }
  // Refills are due every 23 ms; a busy game thread must not hold them up.
  SetThreadPriority(device->Player, THREAD_PRIORITY_HIGHEST);
  const MMRESULT result = waveOutOpen(&device->Out, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(SystemCallback),
                                      reinterpret_cast<DWORD_PTR>(device), CALLBACK_FUNCTION);
  if (result != MMSYSERR_NOERROR) {
    FreeDevice(device);
    return result;
  }
  AcquireSRWLockExclusive(&gDevicesLock);
  gDevices.Add(device);
  ReleaseSRWLockExclusive(&gDevicesLock);
  *ADevice = HandleOf(device);
  if (ACallback) ACallback(*ADevice, WOM_OPEN, AInstance, nullptr, 0);
  return MMSYSERR_NOERROR;
}

uint32_t WaveOutPrepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  TDevice* device = Find(ADevice);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!AHeader || !AHeader->Data || AHeader->BufferLength == 0) return MMSYSERR_INVALPARAM;
  EnterCriticalSection(&device->StateLock);
  TSlot* slot = SlotOf(*device, AHeader);
  if (slot) {  // prepared already: nothing to do, as the system has it
    LeaveCriticalSection(&device->StateLock);
    return MMSYSERR_NOERROR;
  }
  slot = SlotOf(*device, nullptr);
  if (slot) {
    std::memset(&slot->System, 0, sizeof slot->System);
    slot->System.lpData = static_cast<LPSTR>(AHeader->Data);
    slot->System.dwBufferLength = AHeader->BufferLength;
    slot->System.dwUser = reinterpret_cast<DWORD_PTR>(slot);
    slot->Header = AHeader;
  }
  LeaveCriticalSection(&device->StateLock);
  if (!slot) return MMSYSERR_NOMEM;
  const MMRESULT result = waveOutPrepareHeader(device->Out, &slot->System, sizeof slot->System);
  EnterCriticalSection(&device->StateLock);
  if (result == MMSYSERR_NOERROR)
    AHeader->Flags |= WHDR_PREPARED;
  else
    slot->Header = nullptr;
  LeaveCriticalSection(&device->StateLock);
  return result;
}

uint32_t WaveOutWrite(WaveOutHandle ADevice, WaveHeader* AHeader) {
  TDevice* device = Find(ADevice);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!AHeader) return MMSYSERR_INVALPARAM;
  EnterCriticalSection(&device->StateLock);
  TSlot* slot = SlotOf(*device, AHeader);
  MMRESULT refused = MMSYSERR_NOERROR;
  if (!slot)
    refused = WAVERR_UNPREPARED;
  else if (slot->Queued)
    refused = WAVERR_STILLPLAYING;  // queuing it twice would hand it back twice
  else {
    slot->Queued = true;
    AHeader->Flags = (AHeader->Flags & ~WHDR_DONE) | WHDR_INQUEUE;
  }
  LeaveCriticalSection(&device->StateLock);
  if (refused != MMSYSERR_NOERROR) return refused;
  const MMRESULT result = waveOutWrite(device->Out, &slot->System, sizeof slot->System);
  if (result != MMSYSERR_NOERROR) {
    EnterCriticalSection(&device->StateLock);
    slot->Queued = false;
    AHeader->Flags &= ~WHDR_INQUEUE;
    LeaveCriticalSection(&device->StateLock);
  }
  return result;
}

uint32_t WaveOutReset(WaveOutHandle ADevice) {
  TDevice* device = Find(ADevice);
  if (!device) return MMSYSERR_INVALHANDLE;
  // From here the player thread cannot start a callback, and the one it may be in has finished.
  EnterCriticalSection(&device->DispatchLock);
  const MMRESULT result = waveOutReset(device->Out);
  // The system reports each buffer it held through its callback, maybe only after returning:
  // wait for every one (bounded, in case a driver never does) and hand each back from here.
  const ULONGLONG deadline = GetTickCount64() + 2000;
  for (;;) {
    while (HandBackOne(*device)) {
    }
    if (!AnyQueued(*device) || GetTickCount64() > deadline) break;
    WaitForSingleObject(device->Wake, 5);
  }
  LeaveCriticalSection(&device->DispatchLock);
  return result;
}

uint32_t WaveOutUnprepareHeader(WaveOutHandle ADevice, WaveHeader* AHeader) {
  TDevice* device = Find(ADevice);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!AHeader) return MMSYSERR_INVALPARAM;
  EnterCriticalSection(&device->StateLock);
  TSlot* slot = SlotOf(*device, AHeader);
  const bool queued = slot && slot->Queued;
  LeaveCriticalSection(&device->StateLock);
  if (!slot) return MMSYSERR_NOERROR;  // never prepared: nothing to undo
  if (queued) return WAVERR_STILLPLAYING;
  const MMRESULT result = waveOutUnprepareHeader(device->Out, &slot->System, sizeof slot->System);
  if (result != MMSYSERR_NOERROR) return result;
  EnterCriticalSection(&device->StateLock);
  slot->Header = nullptr;
  AHeader->Flags &= ~WHDR_PREPARED;
  LeaveCriticalSection(&device->StateLock);
  return MMSYSERR_NOERROR;
}

uint32_t WaveOutClose(WaveOutHandle ADevice) {
  TDevice* device = Find(ADevice);
  if (!device) return MMSYSERR_INVALHANDLE;
  // Refused while a buffer is still out, as Windows does; not every implementation of the system
  // call checks (Wine closes anyway), and a buffer never handed back would be lost to the caller.
  if (AnyQueued(*device)) return WAVERR_STILLPLAYING;
  const MMRESULT result = waveOutClose(device->Out);
  if (result != MMSYSERR_NOERROR) return result;
  AcquireSRWLockExclusive(&gDevicesLock);
  gDevices.Remove(device);
  ReleaseSRWLockExclusive(&gDevicesLock);
  // Buffers the system finished just before closing may still wait for our thread: hand them back
  // now. A callback that tries to queue one again finds the handle gone.
  EnterCriticalSection(&device->DispatchLock);
  while (HandBackOne(*device)) {
  }
  LeaveCriticalSection(&device->DispatchLock);
  const WaveOutCallback callback = device->Callback;
  void* const instance = device->Instance;
  FreeDevice(device);
  if (callback) callback(ADevice, WOM_CLOSE, instance, nullptr, 0);
  return MMSYSERR_NOERROR;
}

}  // namespace os
