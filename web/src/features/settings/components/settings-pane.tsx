// One section's pane under its header, loaded when first shown, faded in at
// each change of section.
import { Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { PaneHeader } from '../../../components/settings-kit';
import { sectionEntry, type SectionId } from '../hooks/sections';

export type PaneComponent = ComponentType | LazyExoticComponent<ComponentType>;
/** A pane with a control of its own in the header's right slot. */
export interface PaneWithHeader {
  readonly pane: PaneComponent;
  readonly headerRight: PaneComponent;
}
/** The panes by section, composed by the route; a section without one shows its header only. */
export type SettingsPanes = Partial<Record<SectionId, PaneComponent | PaneWithHeader>>;

const withHeader = (entry: PaneComponent | PaneWithHeader | undefined): entry is PaneWithHeader =>
  typeof entry === 'object' && 'pane' in entry;

/** The panes that scroll inside the window; the others manage their own scrolling. */
const SCROLLING = new Set<SectionId>(['preferences', 'machine', 'channels', 'olvy']);

export function PaneSkeleton() {
  return (
    <div aria-hidden data-pane-skeleton className="flex flex-col gap-3 pt-2">
      {[
        { width: 140, height: 12 },
        { width: 300, height: 10 },
        { width: '100%', height: 120 },
      ].map((bar, index) => (
        <div key={index} className="rounded-md" style={{ ...bar, background: 'rgba(255,255,255,0.06)' }} />
      ))}
    </div>
  );
}

export interface SettingsPaneProps {
  readonly section: SectionId;
  readonly panes: SettingsPanes;
  /** The window fits its panes to its height; the page lets them grow. */
  readonly fitted?: boolean;
}

export function SettingsPane({ section, panes, fitted = true }: SettingsPaneProps) {
  const { label, line } = sectionEntry(section);
  const entry = panes[section];
  const Pane = withHeader(entry) ? entry.pane : entry;
  const HeaderRight = withHeader(entry) ? entry.headerRight : null;
  const scrolls = SCROLLING.has(section);
  return (
    <div key={section} data-section={section} className="settings-pane-in flex min-h-0 flex-1 flex-col gap-4">
      <PaneHeader
        title={label}
        line={line}
        right={
          HeaderRight && (
            <Suspense fallback={null}>
              <HeaderRight />
            </Suspense>
          )
        }
      />
      {Pane && (
        <div
          className={fitted ? `min-h-0 flex-1 ${scrolls ? 'settings-scroll overflow-y-auto' : 'overflow-hidden'}` : ''}
        >
          <Suspense fallback={<PaneSkeleton />}>
            <Pane />
          </Suspense>
        </div>
      )}
    </div>
  );
}
