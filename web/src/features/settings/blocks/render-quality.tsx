// How hard the world's 3D views work on this machine: a preset, what it means,
// and the soft light around orbs.
import { Gauge } from 'lucide-react';
import { useStore } from 'zustand';
import { SegmentedControl, SettingRow, SettingsFrame, ToggleRow, hintText } from '../../../components/settings-kit';
import { graphicsStore, type GraphicsPresetName } from '../../../stores/graphics-store';

const PRESET_OPTIONS = [
  { value: 'low', label: 'Low' },
  { value: 'medium', label: 'Medium' },
  { value: 'high', label: 'High' },
] as const;

export const qualityLine = (resolution: number, particleDensity: number) =>
  `Resolution ×${resolution} · particles at ${Math.round(100 * particleDensity)}%`;

export function RenderQualityBlock() {
  const resolution = useStore(graphicsStore, (state) => state.resolution);
  const particleDensity = useStore(graphicsStore, (state) => state.particleDensity);
  const bloomEnabled = useStore(graphicsStore, (state) => state.bloomEnabled);
  // Read through the values above, so a change of either shows at once.
  const preset = useStore(graphicsStore, (state) => state.currentPreset());
  const { applyPreset, setBloomEnabled } = graphicsStore.getState();
  return (
    <SettingsFrame title="Render quality" icon={Gauge}>
      <SettingRow label="Render quality" hint="Sets resolution and particle density for your hardware.">
        {preset === 'custom' && <span style={hintText}>Custom</span>}
        <SegmentedControl<GraphicsPresetName>
          label="Render quality"
          value={preset === 'custom' ? null : preset}
          options={PRESET_OPTIONS}
          onChange={applyPreset}
        />
      </SettingRow>
      <p style={hintText} data-quality-line>
        {qualityLine(resolution, particleDensity)}
      </p>
      <ToggleRow
        label="Bloom glow"
        hint="The soft light around orbs and particles."
        checked={bloomEnabled}
        onChange={setBloomEnabled}
      />
    </SettingsFrame>
  );
}
