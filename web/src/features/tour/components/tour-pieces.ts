// What the tour, the check-in, the analytics notice and the support dialog give the shell.
import { useWalkthroughStore, walkthroughCompleted } from '../../../stores/walkthrough-store';
import { AnalyticsNotice } from './analytics-notice';
import { CheckInCard } from './checkin-card';
import { SupportDialog } from './support-dialog';
import { WalkthroughOverlay } from './walkthrough-overlay';

export const tourPieces = {
  startTour: () => useWalkthroughStore.getState().start(),
  tourCompleted: () => walkthroughCompleted(),
  Tour: WalkthroughOverlay,
  SupportDialog,
  CheckIn: CheckInCard,
  AnalyticsNotice,
};
