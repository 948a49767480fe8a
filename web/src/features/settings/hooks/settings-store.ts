// The section the settings show and the assistant pane's tab, one store per
// window, kept between openings.
import { create } from 'zustand';
import { guardedStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { resolveSection, type OlvyTab, type SectionId } from './sections';
import { PENDING_SETTINGS_SECTION_KEY } from '../../../lib/page/navigate';

const sessionStore = guardedStorage(() => globalThis.sessionStorage);

/** Reads and removes the pending section; nothing when it is missing, unusable or unreadable. */
export function takePendingSection(session: KeyValueStorage = sessionStore): SectionId | null {
  try {
    const value = session.get(PENDING_SETTINGS_SECTION_KEY);
    session.remove(PENDING_SETTINGS_SECTION_KEY);
    return resolveSection(value);
  } catch {
    return null;
  }
}

export interface SettingsState {
  /** As it was given: `openSettingsAt` stores a word unresolved, and readers resolve it. */
  section: string;
  olvyTab: OlvyTab;
  setSection(section: string): void;
  setOlvyTab(tab: OlvyTab): void;
  openAt(section: string, tab?: OlvyTab): void;
  arrive(session?: KeyValueStorage): void;
}

export const initialSettingsFields = { section: 'account', olvyTab: 'identity' } as const;

export const useSettingsStore = create<SettingsState>()((set) => ({
  ...initialSettingsFields,
  setSection: (section) => set({ section }),
  setOlvyTab: (olvyTab) => set({ olvyTab }),
  openAt: (section, tab) => set(tab === undefined ? { section } : { section, olvyTab: tab }),
  arrive(session) {
    const pending = takePendingSection(session);
    if (pending !== null) set({ section: pending });
  },
}));
