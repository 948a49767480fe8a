// The "preferences" section: what Olvy may do without asking, how she works
// with the person, how the world renders on this machine, and the voice devices.
import { MessageSquare, Mic, Monitor, ShieldCheck } from 'lucide-react';
import { CollapsibleSection, Divider, SectionLabel } from '../../../components/settings-kit';
import { RenderQualityBlock } from '../blocks/render-quality';
import { VoiceDevicesBlock } from '../blocks/voice-devices';
import { PermissionsList } from '../panels/permissions-list';
import { TogetherPanel } from '../panels/together-panel';

export function PreferencesPane() {
  return (
    <div className="flex flex-col gap-4">
      <SectionLabel icon={ShieldCheck} text="Without asking first" />
      <PermissionsList />
      <Divider />
      <SectionLabel icon={MessageSquare} text="How she works with you" />
      <TogetherPanel hideApprovals />
      <Divider />
      <CollapsibleSection title="Look" icon={Monitor} summary="Render quality and the bloom glow">
        <RenderQualityBlock />
      </CollapsibleSection>
      <Divider />
      <CollapsibleSection title="Voice" icon={Mic} summary="Push to talk, microphone and speaker">
        <VoiceDevicesBlock />
      </CollapsibleSection>
    </div>
  );
}
