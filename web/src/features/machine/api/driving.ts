// The driving and watching indicator's native side: its events and its buttons.
import {
  keshDrivingResume,
  keshPanicStop,
  keshWatchNotes,
  keshWatchStop,
  listenForKeshDriving,
  listenForKeshWatching,
} from '../../../lib/native';

export const drivingNative = {
  listenDriving: listenForKeshDriving,
  listenWatching: listenForKeshWatching,
  stop: keshPanicStop,
  resume: keshDrivingResume,
  stopWatching: keshWatchStop,
  watchNotes: keshWatchNotes,
};
