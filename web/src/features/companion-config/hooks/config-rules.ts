// The dialog's rules without rendering: which tabs a member gets and which is
// open, who the lead is, and where the dialog sits.
import { clampModal, type ModalPosition } from '../../../lib/draggable-modal';

export type ConfigTabId =
  | 'identity'
  | 'skills'
  | 'memory'
  | 'voice'
  | 'together'
  | 'abilities'
  | 'permissions'
  | 'integrations'
  | 'rules'
  | 'governance'
  | 'model';

export interface ConfigTab {
  readonly id: ConfigTabId;
  readonly label: string;
}

const BASE_TABS: readonly ConfigTab[] = [
  { id: 'identity', label: 'Identity' },
  { id: 'skills', label: 'Skills' },
  { id: 'memory', label: 'Memory' },
  { id: 'voice', label: 'Voice' },
  { id: 'together', label: 'Together' },
  { id: 'abilities', label: 'Abilities' },
  { id: 'permissions', label: 'Permissions' },
];

const EXTRA_TABS: readonly ConfigTab[] = [
  { id: 'integrations', label: 'Integrations' },
  { id: 'rules', label: 'Rules' },
  { id: 'governance', label: 'Governance' },
  { id: 'model', label: 'Model' },
];

/** The board node as the dialog reads it. */
export interface ConfigMember {
  readonly id: string;
  readonly name: string;
  readonly role: string;
  readonly status?: string;
  readonly color?: string;
  readonly isCustom?: boolean;
}

export const isBot = (member: Pick<ConfigMember, 'role'>) => member.role === 'bot';

export function isLeadMember(member: Pick<ConfigMember, 'role' | 'name'>): boolean {
  return (
    member.role === 'lead companion' || member.role === 'orchestrator' || member.name.trim().toLowerCase() === 'olvy'
  );
}

export function tabsFor(member: Pick<ConfigMember, 'role' | 'isCustom'>): readonly ConfigTab[] {
  if (isBot(member)) return BASE_TABS.slice(0, 2);
  return member.isCustom === true ? [...BASE_TABS, ...EXTRA_TABS] : BASE_TABS;
}

export const ACTIVE_TAB_KEY = 'olvy_config_active_tab';

/** The given tab, else the stored one when this member has it, else identity. */
export function initialTab(tabs: readonly ConfigTab[], given: string | undefined, stored: string | null): ConfigTabId {
  const has = (id: string | null | undefined): id is ConfigTabId => tabs.some((tab) => tab.id === id);
  if (has(given)) return given;
  if (has(stored)) return stored;
  return 'identity';
}

export const DIALOG_WIDTH = 680;
export const DIALOG_HEIGHT = 560;

/** Centred, never above the top bar's band, kept reachable like every floating dialog. */
export function dialogPlacement(view: { w: number; h: number }): ModalPosition {
  return clampModal(
    { x: Math.round(view.w / 2 - DIALOG_WIDTH / 2), y: Math.round(Math.max(56, view.h / 2 - DIALOG_HEIGHT / 2)) },
    DIALOG_WIDTH,
    view,
  );
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** How long ago a memory was learned; the local date past four weeks; "" for an unreadable time. */
export function memoryAge(learnedAt: unknown, now: number): string {
  const at = typeof learnedAt === 'string' || typeof learnedAt === 'number' ? new Date(learnedAt).getTime() : NaN;
  if (Number.isNaN(at)) return '';
  const elapsed = Math.max(0, now - at);
  if (elapsed < MINUTE) return 'just now';
  if (elapsed < HOUR) return `${Math.floor(elapsed / MINUTE)}m ago`;
  if (elapsed < DAY) return `${Math.floor(elapsed / HOUR)}h ago`;
  if (elapsed < 7 * DAY) return `${Math.floor(elapsed / DAY)}d ago`;
  if (elapsed < 28 * DAY) return `${Math.floor(elapsed / (7 * DAY))}w ago`;
  return new Date(at).toLocaleDateString();
}
