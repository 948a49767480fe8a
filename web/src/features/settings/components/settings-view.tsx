// Settings as a page of their own (business workspaces): the rail in a left
// column, the pane beside it; every change of section is reported as the
// user's place.
import { Settings } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { fonts, palette } from '../../../lib/kit';
import { useReportSettingsPlace } from '../api/report-place';
import { DEFAULT_SECTION, resolveSection, sectionEntry, type SectionId } from '../hooks/sections';
import { takePendingSection, useSettingsStore } from '../hooks/settings-store';
import { SettingsPane, type SettingsPanes } from './settings-pane';
import { SettingsRail } from './settings-rail';

export function SettingsView({ panes }: { panes: SettingsPanes }) {
  const section = useSettingsStore((state) => resolveSection(state.section) ?? DEFAULT_SECTION);
  const setSection = useSettingsStore((state) => state.setSection);
  const report = useReportSettingsPlace().mutate;
  // The first section: what another view left for the page, else "account".
  const [first] = useState(() => takePendingSection() ?? DEFAULT_SECTION);
  // Until the store holds the first section, it is shown from here.
  const synced = useRef(false);
  useLayoutEffect(() => {
    synced.current = true;
    setSection(first);
  }, [first, setSection]);
  // eslint-disable-next-line react-hooks/refs -- read once per render to bridge the first commit
  const shown: SectionId = synced.current ? section : first;
  const label = sectionEntry(shown).label;
  useEffect(() => report(label), [label, report]);

  return (
    <div className="flex h-full min-h-0">
      <aside
        className="flex shrink-0 flex-col"
        style={{ background: 'rgba(9,9,11,0.94)', backdropFilter: 'blur(12px)', WebkitBackdropFilter: 'blur(12px)' }}
      >
        <div className="flex items-center gap-2 px-5 pb-1 pt-5">
          <Settings size={14} aria-hidden style={{ color: palette.warm }} />
          <span
            style={{
              fontFamily: fonts.mono,
              fontSize: 11.5,
              fontWeight: 700,
              letterSpacing: '0.2em',
              textTransform: 'uppercase',
              color: palette.warm,
              textShadow: '0 0 10px rgba(255,109,0,0.45)',
            }}
          >
            Settings
          </span>
        </div>
        <SettingsRail section={shown} onSection={setSection} />
      </aside>
      <div className="settings-scroll min-w-0 flex-1 overflow-y-auto">
        <div
          key={shown}
          className="settings-page-in mx-auto flex max-w-[1120px] flex-col"
          style={{ padding: '30px 40px 40px' }}
        >
          <SettingsPane section={shown} panes={panes} fitted={false} />
        </div>
      </div>
    </div>
  );
}
