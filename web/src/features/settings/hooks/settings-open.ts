// How any view opens or closes the settings: the store is pointed at a
// section, then the shell is asked to show the settings.
import { requestNavigation } from '../../../lib/page/navigate';
import { useSettingsStore } from './settings-store';
import { sectionForConfigTab, sectionForPetal, type OlvyTab } from './sections';

export const SETTINGS_CLOSE_EVENT = 'olvy-settings-close';

export { sectionForConfigTab, sectionForPetal };

/** The section is stored as given, not resolved (the window resolves it when it shows). */
export function openSettingsAt(section: string, tab?: OlvyTab | string): void {
  useSettingsStore.getState().openAt(section, tab as OlvyTab | undefined);
  requestNavigation({ nav: 'settings' });
}

export function closeSettingsWindow(): void {
  window.dispatchEvent(new Event(SETTINGS_CLOSE_EVENT));
}

/** What the swarm store's settings shortcut uses. */
export const settingsOpener = {
  sectionForPetal,
  openSettingsAt: (section: string, tab?: string) => openSettingsAt(section, tab),
  closeSettingsWindow,
};
