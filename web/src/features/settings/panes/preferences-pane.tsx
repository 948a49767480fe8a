// The "preferences" section: how the world renders on this machine. The
// permission and manner panels and the voice devices join it as they come.
import { Monitor } from 'lucide-react';
import { CollapsibleSection } from '../../../components/settings-kit';
import { RenderQualityBlock } from '../blocks/render-quality';

export function PreferencesPane() {
  return (
    <div className="flex flex-col gap-4">
      <CollapsibleSection title="Look" icon={Monitor} summary="Render quality and the bloom glow">
        <RenderQualityBlock />
      </CollapsibleSection>
    </div>
  );
}
