// The "preferences" section: what Olvy may do without asking and how the
// world renders on this machine. The manner panel and the voice devices join
// it as they come.
import { Monitor, ShieldCheck } from 'lucide-react';
import { CollapsibleSection, Divider, SectionLabel } from '../../../components/settings-kit';
import { RenderQualityBlock } from '../blocks/render-quality';
import { PermissionsList } from '../panels/permissions-list';

export function PreferencesPane() {
  return (
    <div className="flex flex-col gap-4">
      <SectionLabel icon={ShieldCheck} text="Without asking first" />
      <PermissionsList />
      <Divider />
      <CollapsibleSection title="Look" icon={Monitor} summary="Render quality and the bloom glow">
        <RenderQualityBlock />
      </CollapsibleSection>
    </div>
  );
}
