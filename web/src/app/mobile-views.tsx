// The compact shell's tab views, each loaded when its tab is first shown.
import { lazy } from 'react';
import type { MobileViews } from '../features/mobile/components/mobile-shell';

export const mobileViews: MobileViews = {
  Home: lazy(async () => ({
    default: (await import('../features/business/components/business-dashboard-view')).BusinessDashboardView,
  })),
  Phone: lazy(async () => ({ default: (await import('../features/communications/components/phone-view')).PhoneView })),
  Sms: lazy(async () => ({ default: (await import('../features/communications/components/sms-view')).SmsView })),
  Calendar: lazy(async () => ({
    default: (await import('../features/calendar/components/calendar-view')).CalendarView,
  })),
};
