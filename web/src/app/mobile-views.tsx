// The compact shell's tab views, each loaded when its tab is first shown. The
// SMS tab has no view of its own yet, so the shell shows its muted line.
import { lazy } from 'react';
import type { MobileViews } from '../features/mobile/components/mobile-shell';

export const mobileViews: MobileViews = {
  Home: lazy(async () => ({
    default: (await import('../features/business/components/business-dashboard-view')).BusinessDashboardView,
  })),
  Phone: lazy(async () => ({ default: (await import('../features/communications/components/phone-view')).PhoneView })),
  Calendar: lazy(async () => ({
    default: (await import('../features/calendar/components/calendar-view')).CalendarView,
  })),
};
