<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="terrain" tilewidth="32" tileheight="32" tilecount="24" columns="8">
 <image source="tiles.svg" width="256" height="96"/>
  <tile id="4">
   <properties>
    <property name="wallStyle" type="int" value="0"/>
   </properties>
  </tile>
  <tile id="5">
   <properties>
    <property name="wallStyle" type="int" value="1"/>
   </properties>
  </tile>
  <tile id="6">
   <properties>
    <property name="wallStyle" type="int" value="2"/>
   </properties>
  </tile>
  <tile id="7">
   <properties>
    <property name="wallStyle" type="int" value="3"/>
   </properties>
  </tile>
  <tile id="8">
   <properties>
    <property name="height" type="int" value="-4"/>
   </properties>
  </tile>
  <tile id="9">
   <properties>
    <property name="height" type="int" value="-3"/>
   </properties>
  </tile>
  <tile id="10">
   <properties>
    <property name="height" type="int" value="-2"/>
   </properties>
  </tile>
  <tile id="11">
   <properties>
    <property name="height" type="int" value="-1"/>
   </properties>
  </tile>
  <tile id="12">
   <properties>
    <property name="height" type="int" value="0"/>
   </properties>
  </tile>
  <tile id="13">
   <properties>
    <property name="height" type="int" value="1"/>
   </properties>
  </tile>
  <tile id="14">
   <properties>
    <property name="height" type="int" value="2"/>
   </properties>
  </tile>
  <tile id="15">
   <properties>
    <property name="height" type="int" value="3"/>
   </properties>
  </tile>
  <tile id="16">
   <properties>
    <property name="height" type="int" value="4"/>
   </properties>
  </tile>
  <tile id="17">
   <properties>
    <property name="height" type="int" value="5"/>
   </properties>
  </tile>
  <tile id="18">
   <properties>
    <property name="height" type="int" value="6"/>
   </properties>
  </tile>
  <tile id="19">
   <properties>
    <property name="height" type="int" value="7"/>
   </properties>
  </tile>
  <tile id="20">
   <properties>
    <property name="height" type="int" value="8"/>
   </properties>
  </tile>
  <tile id="21">
   <properties>
    <property name="height" type="int" value="10"/>
   </properties>
  </tile>
  <tile id="22">
   <properties>
    <property name="height" type="int" value="12"/>
   </properties>
  </tile>
  <tile id="23">
   <properties>
    <property name="height" type="int" value="16"/>
   </properties>
  </tile>
</tileset>
