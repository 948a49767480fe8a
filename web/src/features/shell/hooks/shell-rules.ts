// The shell's rules without rendering: the tenant's mode, the forms of a view
// id, the lists of views, the flags derived from the view, the texts reported
// as the user's place, and the API-key notice.
import { isBusinessToken } from '../../../lib/cloud/session-token';

export type TenantMode = 'personal' | 'business';

/** Only a token saying "business" gives business mode; anything unreadable is personal. */
export function tenantMode(token: string | null | undefined): TenantMode {
  return isBusinessToken(token) ? 'business' : 'personal';
}

export interface ViewEntry {
  readonly id: string;
  readonly label: string;
  /** Also the line of the view's loading skeleton. */
  readonly tooltip: string;
  /** A manifest item's icon name. */
  readonly icon?: string;
}

export const PERSONAL_VIEWS: readonly ViewEntry[] = [
  { id: 'world', label: 'World', tooltip: 'Your 3D world view — companions, widgets, and the knowledge graph.' },
  {
    id: 'dashboard',
    label: 'Configure',
    tooltip: 'Build and manage your companion team — add, remove, and configure.',
  },
  { id: 'knowledge', label: 'Documents', tooltip: 'Your documents — notes and files your companions can reference.' },
  { id: 'skills', label: 'Skills', tooltip: 'Teach your companions specialized skills.' },
  { id: 'integrations', label: 'Integrations', tooltip: 'Connect 1000+ external services.' },
  {
    id: 'automations',
    label: 'Automations',
    tooltip: 'Schedule recurring tasks and webhook-triggered workflows for your companions.',
  },
  { id: 'portals', label: 'Portals', tooltip: 'Share knowledge and collaborate with other Olvy OS users.' },
  { id: 'settings', label: 'Settings', tooltip: 'Account, world preferences, voice, and advanced configuration.' },
  {
    id: 'marketplace',
    label: 'Marketplace',
    tooltip: 'Companions you can bring into your world — and what they cost.',
  },
];

export const BUSINESS_VIEWS: readonly ViewEntry[] = [
  { id: 'world', label: 'Dashboard', tooltip: 'Your business dashboard — overview and companion activity.' },
  { id: 'communications', label: 'Comms', tooltip: 'Phone calls, SMS, and messaging channels.' },
  { id: 'calendar', label: 'Calendar', tooltip: 'Google Calendar and short-term rental bookings.' },
  { id: 'contacts', label: 'Contacts', tooltip: 'Manage your contacts and client relationships.' },
  { id: 'knowledge', label: 'Documents', tooltip: 'Your documents — notes and files your companions can reference.' },
  { id: 'integrations', label: 'Integrations', tooltip: 'Connect external services and tools.' },
  { id: 'portals', label: 'Team', tooltip: 'Manage team members, roles, and permissions.' },
  { id: 'dashboard', label: 'Configure', tooltip: 'Build and manage your companion team.' },
  { id: 'settings', label: 'Settings', tooltip: 'Account, preferences, and advanced configuration.' },
];

export const viewsOf = (mode: TenantMode) => (mode === 'business' ? BUSINESS_VIEWS : PERSONAL_VIEWS);

/** A dashboard as the shell reads it. */
export interface DashboardRecord {
  readonly id: string;
  readonly name?: string;
  readonly view_type?: string;
  readonly knowledge_entry_id?: string | null;
}

export interface ManifestNavItem {
  readonly nav_id: string;
  readonly label: string;
  readonly icon?: string;
}

export interface ManifestModule {
  readonly nav_items?: readonly ManifestNavItem[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The well-formed dashboards of a `dashboards.list` answer (a list, or {dashboards}). */
export function readDashboards(answer: unknown): DashboardRecord[] {
  const list = Array.isArray(answer) ? answer : isRecord(answer) ? answer.dashboards : null;
  if (!Array.isArray(list)) return [];
  return list.filter((d): d is DashboardRecord => isRecord(d) && typeof d.id === 'string' && d.id !== '');
}

/** The well-formed modules of a list; anything else gives none. */
export function readModules(value: unknown): ManifestModule[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

/** The manifest's nav items as view entries, in order. */
export function manifestEntries(modules: readonly ManifestModule[]): ViewEntry[] {
  return modules.flatMap((module) =>
    (Array.isArray(module.nav_items) ? module.nav_items : [])
      .filter((item) => isRecord(item) && typeof item.nav_id === 'string' && typeof item.label === 'string')
      .map((item) => ({ id: item.nav_id, label: item.label, tooltip: item.label, icon: item.icon })),
  );
}

export interface NavInput {
  readonly mode: TenantMode;
  readonly modules: readonly ManifestModule[];
  /** The user record's `nav_scopes`, when it has an array there. */
  readonly navScopes: unknown;
  readonly dashboards: readonly DashboardRecord[];
}

const HIDDEN_ALWAYS = new Set(['skills', 'knowledge']);

/** The views handed to the top bar: the mode's list, trimmed and scoped, then the dashboards. */
export function navViews({ mode, modules, navScopes, dashboards }: NavInput): ViewEntry[] {
  const base = mode === 'business' ? [...BUSINESS_VIEWS, ...manifestEntries(modules)] : [...PERSONAL_VIEWS];
  let list = base.filter((v) => !HIDDEN_ALWAYS.has(v.id) && !(mode === 'personal' && v.id === 'dashboard'));
  if (Array.isArray(navScopes)) {
    const scopes = new Set(navScopes.filter((s): s is string => typeof s === 'string'));
    list = list.filter((v) => scopes.has(v.id));
  }
  return [...list, ...dashboards.map((d) => ({ id: `dash:${d.id}`, label: d.name ?? '', tooltip: d.name ?? '' }))];
}

export type ParsedView =
  | { readonly kind: 'dash'; readonly dashboardId: string }
  | { readonly kind: 'knowledge'; readonly entryId: string | null }
  | { readonly kind: 'plain'; readonly id: string };

export function parseView(view: string): ParsedView {
  if (view.startsWith('dash:')) return { kind: 'dash', dashboardId: view.slice('dash:'.length) };
  if (view === 'knowledge') return { kind: 'knowledge', entryId: null };
  if (view.startsWith('knowledge:')) return { kind: 'knowledge', entryId: view.slice('knowledge:'.length) };
  return { kind: 'plain', id: view };
}

/** The animated slot's identity: both library forms share one. */
export const slotKey = (view: string) => (parseView(view).kind === 'knowledge' ? 'knowledge' : view);

/** A companion as the detached-chat rule sees it: its roster id and its name. */
export interface ChatOwner {
  readonly id: string;
  readonly label: string;
}

/** The main assistant, whose conversation the drawer always holds. */
export const DRAWER_COMPANION: ChatOwner = { id: 'olvy', label: 'Olvy' };

/** Whether the companion's chat is in a window of its own: its panel is keyed by its id or its name in lower case. */
export function isChatDetached(keys: readonly string[], owner: ChatOwner | undefined): boolean {
  if (!owner) return false;
  return keys.includes(`chat:${owner.id}`) || keys.includes(`chat:${owner.label.toLowerCase()}`);
}

/**
 * The drawer steps aside while the focused companion's chat is popped out, and
 * while its own companion's is, so no conversation shows in two places.
 */
export function drawerChatDetached(
  keys: readonly string[],
  focused: ChatOwner | undefined,
  drawerCompanion: ChatOwner | undefined,
): boolean {
  return isChatDetached(keys, focused) || isChatDetached(keys, drawerCompanion ?? DRAWER_COMPANION);
}

export interface FlagInput {
  readonly mode: TenantMode;
  readonly view: string;
  /** The signed-in user's `onboarding_complete`, as it is. */
  readonly onboardingComplete: unknown;
  /** The focused companion's chat, or the drawer's, is in a window of its own (`drawerChatDetached`). */
  readonly chatDetached: boolean;
}

export interface ShellFlags {
  readonly libraryOpen: boolean;
  readonly personalSettings: boolean;
  readonly worldHidden: boolean;
  readonly switcherHidden: boolean;
  readonly worldLayerShown: boolean;
  readonly noDockInset: boolean;
}

export function shellFlags({ mode, view, onboardingComplete, chatDetached }: FlagInput): ShellFlags {
  const personal = mode === 'personal';
  const libraryOpen = parseView(view).kind === 'knowledge';
  const personalSettings = personal && view === 'settings';
  const worldHidden = !personal || (view !== 'world' && !(libraryOpen && personal) && !personalSettings);
  return {
    libraryOpen,
    personalSettings,
    worldHidden,
    switcherHidden: worldHidden || (libraryOpen && personal) || onboardingComplete !== true,
    worldLayerShown: personal && (view === 'world' || view === 'settings'),
    // The business Dashboard is a content view like any other: only the personal world runs under the drawer.
    noDockInset: (personal && view === 'world') || personalSettings || view === 'communications' || chatDetached,
  };
}

/** What the top bar marks as current. */
export function activeNav(view: string, flags: Pick<ShellFlags, 'personalSettings'>): string {
  if (flags.personalSettings) return 'world';
  return parseView(view).kind === 'knowledge' && view !== 'knowledge' ? 'knowledge' : view;
}

const CONTEXT_TEXTS: Readonly<Record<string, string>> = {
  world: 'World view — home screen with companion orbs',
  dashboard: 'Configure — companion cards, team structure, bot management',
  knowledge: 'Documents — browsing documents and folders',
  skills: 'Skills — skill packs assigned to companions',
  integrations: 'Integrations — connected apps and services',
  automations: 'Automations — recurring tasks and event triggers',
  portals: 'Portals — cross-instance connections',
  settings: 'Settings — account, billing, voice, advanced config',
  communications: 'Comms — phone call logs and SMS threads',
  calendar: 'Calendar — Google Calendar and short-term rental bookings',
  contacts: 'Contacts — contact directory',
  tools: 'Tools — custom tools, webhooks, HTTP requests',
};

/** The user's place as reported to the cloud. */
export function contextText(view: string, dashboards: readonly DashboardRecord[]): string {
  const parsed = parseView(view);
  if (parsed.kind === 'dash') {
    const known = dashboards.find((d) => d.id === parsed.dashboardId);
    if (!known) return `Dashboard (id=${parsed.dashboardId})`;
    const word = known.view_type === 'canvas' ? 'Canvas' : 'Dashboard';
    return `${word}: "${known.name ?? ''}" (id=${known.id})`;
  }
  if (parsed.kind === 'knowledge' && parsed.entryId !== null) return `Document (id=${parsed.entryId})`;
  return Object.hasOwn(CONTEXT_TEXTS, view) ? CONTEXT_TEXTS[view]! : view;
}

/** The heading and line of a loading view; null draws shimmer bars instead. */
export function skeletonText(view: string, mode: TenantMode): { heading: string; line: string } | null {
  if (view === 'integrations')
    return { heading: 'Integrations', line: 'Connect your platforms — Olvy will handle the rest.' };
  const entry = viewsOf(mode).find((v) => v.id === view);
  return entry ? { heading: entry.label, line: entry.tooltip } : null;
}

/** Where a request to open a knowledge entry goes: the dashboard made from it, else the entry. */
export function knowledgeTarget(
  entryId: string,
  dashboards: readonly DashboardRecord[],
): { view: string; activeDashboard: string | null } {
  const backing = dashboards.find((d) => d.knowledge_entry_id === entryId);
  return backing
    ? { view: `dash:${backing.id}`, activeDashboard: backing.id }
    : { view: `knowledge:${entryId}`, activeDashboard: null };
}

// ---- The API-key notice ----

export const BYO_PENDING_KEY = 'olvy_byo_setup_pending';
export const byoDismissedKey = (userId: string) => `olvy_byo_notice_dismissed:${userId}`;
export const BYO_NOTIFICATION_ID = 'byo-key-missing';

export interface ByoNotice {
  readonly title: string;
  readonly body: string;
}

/** The notice's texts when the user's own key is needed, else null. */
export function byoNotice(user: Record<string, unknown> | null, pending: string | null): ByoNotice | null {
  if (!user || user.billing_mode !== 'byo') return null;
  if (!(user.byo_key_set === false || pending !== null)) return null;
  const mode =
    typeof user.inference_mode === 'string' && user.inference_mode ? user.inference_mode : pending || 'all_api';
  return mode === 'claude_code'
    ? {
        title: 'API key needed for voice',
        body: 'Chat runs on your Claude Code, but voice and background work need your Anthropic key — add it in Settings.',
      }
    : {
        title: 'API key needed',
        body: "Your companions can't respond until your Anthropic API key is in — add it in Settings.",
      };
}

/** True when the notice no longer applies, so its pending flag and dismissal go. */
export const byoSettled = (user: Record<string, unknown> | null) =>
  user !== null && (user.billing_mode !== 'byo' || user.byo_key_set === true);
