// What the assistant is told the user is doing on a dashboard.

export type DashboardActivity = 'viewing' | 'setting up a widget' | 'editing dashboard settings';

export function activityOf(dialogs: { readonly setup: boolean; readonly settings: boolean }): DashboardActivity {
  if (dialogs.setup) return 'setting up a widget';
  return dialogs.settings ? 'editing dashboard settings' : 'viewing';
}

export const focusPathOf = (dashboard: { readonly id: string; readonly name: string }, activity: DashboardActivity) =>
  `Dashboard: "${dashboard.name}" — ${activity} (id=${dashboard.id})`;
